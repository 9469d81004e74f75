#include "input_stream.h"

#include <cerrno>
#include <cstring>

#include "sysio.h"

namespace {
constexpr char kCtrlZ = 0x1A;
// Room for one block, the piece of a line carried over from the last one and
// the one byte a held-back CR may need in front of a block.
constexpr size_t kCapacity = InputStream::kBlockSize + kLineMax + 1;

// The stream owns its descriptor from the start: when no buffer can be had,
// the descriptor is closed before the failure goes on.
std::unique_ptr<char[]> new_buffer(int fd) {
  try {
    sys::check_allocation();
    return std::unique_ptr<char[]>(new char[kCapacity]);
  } catch (...) {
    if (fd >= 0) sys::close(fd);
    throw;
  }
}
}  // namespace

InputStream::InputStream(int fd, StreamMode mode)
    : fd_(fd), mode_(mode), buffer_(new_buffer(fd)) {}

InputStream::~InputStream() { close(); }

int InputStream::close() {
  if (fd_ < 0) return 0;
  int r = sys::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

// Removes every CR that stands right before an LF, in place. A CR at the very
// end is held back unless this is the last data of the file, since its LF may
// come with the next block. Returns the number of bytes kept.
size_t InputStream::translate(char* raw, size_t n, bool last) {
  char* out = raw;
  const char* in = raw;
  const char* stop = raw + n;
  while (in < stop) {
    const char* cr = static_cast<const char*>(std::memchr(in, '\r', stop - in));
    if (!cr) cr = stop;
    size_t run = cr - in;
    if (out != in) std::memmove(out, in, run);
    out += run;
    in = cr;
    if (in == stop) break;
    if (in + 1 < stop) {
      if (in[1] != '\n') *out++ = '\r';
      ++in;
    } else if (last) {
      *out++ = '\r';
      ++in;
    } else {
      held_cr_ = true;
      ++in;
    }
  }
  return out - raw;
}

// Reads one more block behind the bytes still unread. Returns false when
// nothing more will come (end of file or a failure).
bool InputStream::fill() {
  if (eof_ || error_ != 0 || fd_ < 0) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    buffer_offset_ += begin_;
    end_ -= begin_;
    begin_ = 0;
  }
  // The raw bytes land one byte behind the data so that a held-back CR can
  // still be put in front of them.
  char* raw = buffer_.get() + end_ + 1;
  ssize_t n = sys::read(fd_, raw, kCapacity - end_ - 1);
  if (n < 0) {
    error_ = errno;
    if (held_cr_) buffer_[end_++] = '\r';
    held_cr_ = false;
    return end_ > begin_;
  }
  size_t got = static_cast<size_t>(n);
  if (mode_ == StreamMode::binary) {
    std::memmove(buffer_.get() + end_, raw, got);
    end_ += got;
    if (got == 0) eof_ = true;
    return got > 0;
  }
  if (got == 0) {
    eof_ = true;
  } else if (const void* z = std::memchr(raw, kCtrlZ, got)) {
    got = static_cast<const char*>(z) - raw;
    eof_ = true;
  }
  char* dest = buffer_.get() + end_;
  if (held_cr_) {
    held_cr_ = false;
    if (got == 0 || raw[0] != '\n') *dest++ = '\r';
  }
  size_t kept = translate(raw, got, eof_);
  std::memmove(dest, raw, kept);
  end_ = dest + kept - buffer_.get();
  return true;
}

bool InputStream::read_line(LineBuffer& line) {
  for (;;) {
    size_t avail = end_ - begin_;
    const char* start = buffer_.get() + begin_;
    size_t scan = avail < kLineMax ? avail : kLineMax;
    const void* lf = std::memchr(start, '\n', scan);
    size_t take = 0;
    if (lf) {
      take = static_cast<const char*>(lf) - start + 1;
    } else if (avail >= kLineMax) {
      take = kLineMax;
    } else if (!fill()) {
      take = end_ - begin_;
      if (take == 0) {
        line.length = 0;
        line.text[0] = '\0';
        return false;
      }
      start = buffer_.get() + begin_;
    } else {
      continue;
    }
    std::memcpy(line.text, start, take);
    line.text[take] = '\0';
    line.length = take;
    begin_ += take;
    return true;
  }
}

size_t InputStream::read_block(char* dest, size_t count) {
  size_t done = 0;
  while (done < count) {
    if (begin_ == end_ && !fill()) break;
    size_t avail = end_ - begin_;
    size_t take = avail < count - done ? avail : count - done;
    std::memcpy(dest + done, buffer_.get() + begin_, take);
    begin_ += take;
    done += take;
  }
  return done;
}

bool InputStream::seek(uint64_t offset) {
  if (sys::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    error_ = errno;
    begin_ = end_ = 0;
    return false;
  }
  begin_ = end_ = 0;
  buffer_offset_ = offset;
  eof_ = false;
  held_cr_ = false;
  return true;
}
