#include "common/input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/line_ends.h"
#include "common/sysio.h"

namespace {
constexpr char kCtrlZ = 0x1A;
// Room for one block and the piece of a line carried over from the last one.
constexpr size_t kCapacity = InputStream::kBlockSize + kLineMax + 1;

// A pipe holds 64 KiB by default, so a reader that takes a block at a time
// waits for its writer to be woken at every block; on a virtual machine that
// took longer than converting the block. A wide pipe keeps its writer ahead
// and is read in blocks of a quarter of it, so the writer is woken a quarter
// as often. Larger blocks no longer stay in the processor's cache until they
// are converted: 1 MiB reads cost more time than they saved.
constexpr size_t kPipeBlockSize = 256 * 1024;
constexpr size_t kWidePipe = 4 * kPipeBlockSize;

size_t capacity_for(int fd) {
  if (fd >= 0 && sys::widen_pipe(fd, kWidePipe)) return kPipeBlockSize + kLineMax + 1;
  return kCapacity;
}

// The stream owns its descriptor from the start: when no buffer can be had,
// the descriptor is closed before the failure goes on.
std::unique_ptr<char[]> new_buffer(int fd, size_t capacity) {
  try {
    sys::check_allocation();
    return std::unique_ptr<char[]>(new char[capacity]);
  } catch (...) {
    if (fd >= 0) sys::close(fd);
    throw;
  }
}

// The bytes that decide where a piece ends: 255 bytes of text and, in text
// mode, the LF of a CR LF that the 255th text byte may be.
constexpr size_t kPieceWindow = kLineMax + 1;
}  // namespace

InputStream::InputStream(int fd, StreamMode mode)
    : fd_(fd), mode_(mode), capacity_(capacity_for(fd)), buffer_(new_buffer(fd, capacity_)) {}

InputStream::InputStream(int fd, StreamMode mode, uint64_t offset, uint64_t limit)
    : fd_(fd),
      mode_(mode),
      positioned_(true),
      limit_(limit),
      capacity_(kCapacity),
      buffer_(new_buffer(-1, capacity_)),
      buffer_offset_(offset) {}

InputStream::InputStream(std::string_view bytes, StreamMode mode)
    : fd_(-1), mode_(mode), memory_(bytes), in_memory_(true), capacity_(kCapacity), buffer_(new_buffer(-1, capacity_)) {}

InputStream::~InputStream() { close(); }

int InputStream::close() {
  if (positioned_) fd_ = -1;
  if (fd_ < 0) return 0;
  int r = sys::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

// Reads one more block behind the bytes still unread; in text mode a Ctrl-Z
// ends the data. Returns false when no byte came (end of file or a failure).
bool InputStream::fill() {
  if (eof_ || error_ != 0 || (fd_ < 0 && !in_memory_)) return false;
  if (begin_ > 0) {
    byte_before_ = buffer_[begin_ - 1];
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    buffer_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  char* dest = buffer_.get() + end_;
  size_t room = capacity_ - end_;
  uint64_t at = buffer_offset_ + end_;
  if (at >= limit_) {
    at_limit_ = eof_ = true;
    return false;
  }
  if (limit_ - at < room) room = static_cast<size_t>(limit_ - at);
  ssize_t n;
  if (in_memory_) {
    n = static_cast<ssize_t>(std::min(room, memory_.size()));
    std::memcpy(dest, memory_.data(), static_cast<size_t>(n));
    memory_.remove_prefix(static_cast<size_t>(n));
  } else {
    n = positioned_ ? sys::pread(fd_, dest, room, static_cast<sys::Offset>(at)) : sys::read(fd_, dest, room);
  }
  if (n < 0) {
    error_ = errno;
    return false;
  }
  size_t got = static_cast<size_t>(n);
  if (got == 0) eof_ = true;
  if (mode_ == StreamMode::text) {
    if (const void* z = std::memchr(dest, kCtrlZ, got)) {
      got = static_cast<const char*>(z) - dest;
      eof_ = true;
    }
  }
  end_ += got;
  return got > 0;
}

// Where the piece in the `avail` bytes at `start` ends: returns its length as
// text and sets `raw_length` to the bytes it takes from the buffer (one more
// for a CR LF, which is text's LF). Returns 0 while more bytes are needed to
// tell. A piece holds at most one LF, at its end, so only a CR right before
// that LF is ever dropped: every other byte is its own text.
size_t InputStream::next_piece(const char* start, size_t avail, size_t& raw_length) const {
  size_t window = avail < kPieceWindow ? avail : kPieceWindow;
  if (const void* found = std::memchr(start, '\n', window)) {
    const char* lf = static_cast<const char*>(found);
    size_t before = lf - start;
    bool crlf = mode_ == StreamMode::text && before > 0 && lf[-1] == '\r';
    size_t text = crlf ? before : before + 1;
    if (text <= kLineMax) {
      raw_length = before + 1;
      return text;
    }
  } else if (avail < kLineMax ||
             (avail == kLineMax && mode_ == StreamMode::text && start[kLineMax - 1] == '\r')) {
    return 0;  // the line goes on, or that CR's LF may be the next byte
  }
  raw_length = kLineMax;
  return kLineMax;
}

bool InputStream::read_line_slowly(LineBuffer& line) {
  for (;;) {
    const char* start = buffer_.get() + begin_;
    size_t raw = 0;
    size_t take = next_piece(start, end_ - begin_, raw);
    if (take == 0) {
      if (fill()) continue;
      // The file's last bytes, or those before a failed read: no LF is
      // among them, and a CR at their end has no LF to go with.
      start = buffer_.get() + begin_;
      take = raw = end_ - begin_;
      if (take == 0) {
        line.length = 0;
        line.text[0] = '\0';
        return false;
      }
    }
    piece_offset_ = tell();
    piece_began_line_ = at_line_start();
    std::memcpy(line.text, start, take);
    if (raw != take) line.text[take - 1] = '\n';  // the CR LF
    line.text[take] = '\0';
    line.length = take;
    begin_ += raw;
    return true;
  }
}

namespace {

// Whether a line that begins at one of the bits of `starts` in the 64-byte
// block may begin as `stops` says. Out of the block loops, which most blocks
// never leave for it: they keep their masks in registers.
__attribute__((noinline)) bool some_start_may_begin(const char* block, uint64_t starts, const char* stop,
                                                    const LineStarts& stops) {
  for (; starts != 0; starts &= starts - 1) {
    if (stops.may_begin(block + __builtin_ctzll(starts), stop)) return true;
  }
  return false;
}

// Where the fast path stands between 64-byte blocks. The mode is a constant
// of the loops, which keep their masks in registers.
template <bool kText>
struct PlainBlocks {
  static constexpr size_t kLongest = kText ? kLineMax : kLineMax - 1;  // bytes a plain line may have before its LF
  const char* start;         // the line that runs on into the next block
  uint64_t lf_before = 1;    // bit 0 of the next block starts a line
  uint64_t cr_before = 0;    // the byte before the first line counts as no CR

  // Takes the block at `block` with its masks (`firsts`: the line starts
  // worth a look); false when a line in it may not be plain (then `start` is
  // the first line not known to be).
  bool take(const char* block, const char* stop, const LineStarts& stops, uint64_t lf, uint64_t cr,
            uint64_t firsts) {
    if (kText && (lf & ~((cr << 1) | cr_before))) return false;  // an LF without its CR
    const char* first_lf = lf ? block + __builtin_ctzll(lf) : block + 64;
    if (static_cast<size_t>(first_lf - start) > kLongest) return false;  // too long for one piece
    uint64_t starts = ((lf << 1) | lf_before) & firsts;
    if (starts != 0 && some_start_may_begin(block, starts, stop, stops)) return false;
    if (lf) start = block + (63 - __builtin_clzll(lf)) + 1;
    lf_before = lf >> 63;
    cr_before = cr >> 63;
    return true;
  }
};

// With few first bytes to look for, the line starts that have one are found
// with compares too, and most blocks need no look at any start.
template <bool kText>
const char* skip_narrow_blocks(const char* line, const char* stop, const LineStarts& stops) {
  bool few_firsts = !stops.every_first_byte() && stops.first_bytes().size() <= BlockMasks::kMaxChosen;
  uint64_t every_start = few_firsts ? 0 : ~uint64_t{0};
  BlockMasks masks(stops.first_bytes().data(), few_firsts ? stops.first_bytes().size() : 0);
  PlainBlocks<kText> run{line};
  for (const char* block = line; stop - block >= 64; block += 64) {
    uint64_t lf, cr, firsts;
    masks.scan(block, lf, cr, firsts);
    if (!run.take(block, stop, stops, lf, cr, firsts | every_start)) break;
  }
  return run.start;
}

// The bulk of the fast path: passes over whole 64-byte blocks in which every
// line that ends is plain (one piece: in text mode CR LF at its end)
// and every line that begins cannot begin as `stops` says, with a
// few mask operations per block instead of branches per line. `line` is a
// line start. Returns the start of the first line not yet known to be plain,
// where the line-by-line loop takes over: every line before it is plain.
const char* skip_plain_blocks(const char* line, const char* stop, const LineStarts& stops, StreamMode mode) {
  return mode == StreamMode::text ? skip_narrow_blocks<true>(line, stop, stops)
                                  : skip_narrow_blocks<false>(line, stop, stops);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with 32-byte compares, on processors that have them (see
// line_ends.h); chosen once, at the first call. The first bytes are a
// NibbleSet however many there are, so every line start that is looked at
// has one.
template <bool kText>
__attribute__((target("avx2"))) const char* skip_wide_blocks(const char* line, const char* stop,
                                                             const LineStarts& stops) {
  WideBlockMasks masks(stops.first_byte_set());
  PlainBlocks<kText> run{line};
  for (const char* block = line; stop - block >= 64; block += 64) {
    uint64_t lf, cr, firsts;
    masks.scan(block, lf, cr, firsts);
    if (!run.take(block, stop, stops, lf, cr, firsts)) break;
  }
  return run.start;
}

const char* skip_plain_blocks_avx2(const char* line, const char* stop, const LineStarts& stops, StreamMode mode) {
  if (stops.every_first_byte()) return skip_plain_blocks(line, stop, stops, mode);
  return mode == StreamMode::text ? skip_wide_blocks<true>(line, stop, stops) : skip_wide_blocks<false>(line, stop, stops);
}

using SkipPlainBlocks = const char* (*)(const char*, const char*, const LineStarts&, StreamMode);

const char* skip_plain_blocks_fastest(const char* line, const char* stop, const LineStarts& stops,
                                      StreamMode mode) {
  static const SkipPlainBlocks skip = __builtin_cpu_supports("avx2") ? skip_plain_blocks_avx2 : skip_plain_blocks;
  return skip(line, stop, stops, mode);
}
#else
const char* skip_plain_blocks_fastest(const char* line, const char* stop, const LineStarts& stops,
                                      StreamMode mode) {
  return skip_plain_blocks(line, stop, stops, mode);
}
#endif

}  // namespace

// Exact because a line that ends in CR LF and holds at most kLineMax bytes of
// text (the CR LF counted as its one LF) is a single piece of read_line, text
// mode drops just that CR, and a text-mode write of the piece puts it back:
// the piece written is the line as it stands in the file. A line ending in a
// lone LF (which gains a CR), a longer line (cut into pieces), a line not yet
// wholly in the buffer and a line that may begin as `stops` says end the run.
// In binary mode nothing is translated: any line of at most kLineMax bytes
// with its LF is one piece, as it stands.
std::string_view InputStream::take_plain_lines(const LineStarts& stops) {
  const char* first = buffer_.get() + begin_;
  const char* stop = buffer_.get() + end_;
  bool text = mode_ == StreamMode::text;
  size_t longest = text ? kLineMax : kLineMax - 1;  // bytes before the LF
  // A run that ends at once (a header right after the last card, an end
  // line right after the header) costs no set-up of the blocks.
  if (first == stop || stops.may_begin(first, stop)) return {first, 0};
  const char* line = skip_plain_blocks_fastest(first, stop, stops, mode_);
  LineEnds ends(line, stop);
  while (line < stop && !stops.may_begin(line, stop)) {
    const char* lf = ends.next();
    if (!lf || static_cast<size_t>(lf - line) > longest) break;
    if (text && (lf == line || lf[-1] != '\r')) break;
    line = lf + 1;
  }
  begin_ = line - buffer_.get();
  return {first, static_cast<size_t>(line - first)};
}

std::string_view InputStream::peek(size_t count) {
  while (end_ - begin_ < count && fill()) {
  }
  size_t have = end_ - begin_;
  return {buffer_.get() + begin_, have < count ? have : count};
}

size_t InputStream::read_block(char* dest, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (begin_ == end_ && !fill()) break;
    const char* p = buffer_.get() + begin_;
    size_t avail = end_ - begin_;
    if (mode_ == StreamMode::text && *p == '\r') {
      if (avail == 1 && fill()) continue;  // its LF may come with the next block
      bool crlf = avail > 1 && p[1] == '\n';
      dest[done++] = crlf ? '\n' : '\r';
      begin_ += crlf ? 2 : 1;
      continue;
    }
    size_t take = avail < count - done ? avail : count - done;
    if (mode_ == StreamMode::text) {
      if (const void* cr = std::memchr(p, '\r', take)) take = static_cast<const char*>(cr) - p;
    }
    std::memcpy(dest + done, p, take);
    begin_ += take;
    done += take;
  }
  return done;
}
