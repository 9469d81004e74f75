#include "common/input_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/line_ends.h"
#include "common/simd/plain_blocks.h"
#include "common/status_line.h"
#include "common/sysio.h"

namespace {
constexpr char kCtrlZ = 0x1A;
// Room for one block and the piece of a line carried over from the last one.
constexpr size_t kCapacity = InputStream::kBlockSize + kLineMax + 1;

// A pipe of the default width makes a reader that takes a block at a time
// wait for its writer to be woken at every block, which can take longer than
// converting the block. A wide pipe keeps its writer ahead and is read in
// blocks of a quarter of it, so the writer is woken less often; larger blocks
// would no longer stay in the processor's cache until they are converted.
// The bench's pipe rows decide the size.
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

void InputStream::tell_reads_to(ReadProgress& progress) {
  progress_ = &progress;
  if (bytes_read_ > 0) progress.read_to(bytes_read_);
}

void InputStream::read_through(ByteConversion& conversion) {
  conversion_ = &conversion;
  size_t n = conversion.convert(buffer_.get() + begin_, end_ - begin_, eof_);
  end_ = begin_ + n;
}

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
    eof_ = true;
    return false;
  }
  if (limit_ - at < room) room = static_cast<size_t>(limit_ - at);
  size_t got = 0;
  do {
    // A character held back by the conversion goes before the bytes read.
    size_t held = conversion_ ? conversion_->put_back(dest) : 0;
    ssize_t n;
    if (in_memory_) {
      n = static_cast<ssize_t>(std::min(room - held, memory_.size()));
      std::memcpy(dest + held, memory_.data(), static_cast<size_t>(n));
      memory_.remove_prefix(static_cast<size_t>(n));
    } else if (positioned_) {
      n = sys::pread(fd_, dest + held, room - held, static_cast<sys::Offset>(at));
    } else {
      n = sys::read(fd_, dest + held, room - held);
    }
    if (n < 0) {
      error_ = errno;
      return false;
    }
    if (n == 0) eof_ = true;
    bytes_read_ += static_cast<size_t>(n);
    if (progress_ && n > 0) progress_->read_to(bytes_read_);
    got = held + static_cast<size_t>(n);
    // A block that held only the head of a character reads on.
    if (conversion_) got = conversion_->convert(dest, got, eof_);
  } while (got == 0 && !eof_);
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
    std::memcpy(line.text, start, take);
    if (raw != take) line.text[take - 1] = '\n';  // the CR LF
    line.text[take] = '\0';
    line.length = take;
    begin_ += raw;
    return true;
  }
}

// Exact because a line that ends in CR LF and holds at most kLineMax bytes of
// text (the CR LF counted as its one LF) is a single piece of read_line, text
// mode drops just that CR, and a text-mode write of the piece puts it back:
// the piece written is the line as it stands in the file. A line ending in a
// lone LF (which gains a CR), a longer line (cut into pieces), a line not yet
// wholly in the buffer and a line that may begin as `leads` says end the run.
// In binary mode nothing is translated: any line of at most kLineMax bytes
// with its LF is one piece, as it stands.
std::string_view InputStream::take_plain_lines(const LineStarts& leads) {
  const char* first = buffer_.get() + begin_;
  const char* stop = buffer_.get() + end_;
  bool text = mode_ == StreamMode::text;
  size_t longest = text ? kLineMax : kLineMax - 1;  // bytes before the LF
  // A run that ends at once (a header right after the last card, an end
  // line right after the header) costs no set-up of the blocks.
  if (first == stop || leads.may_begin(first, stop)) return {first, 0};
  const char* line = skip_plain_blocks(first, stop, leads, text);
  LineEnds ends(line, stop);
  while (line < stop && !leads.may_begin(line, stop)) {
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
