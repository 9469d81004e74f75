#include "common/output_stream.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "common/sysio.h"
#include "common/terminal_text.h"
#include "common/text_encoding.h"

namespace {
// An owned descriptor is closed when no buffer can be had for it.
std::unique_ptr<char[]> new_buffer(size_t capacity, int fd, bool owned) {
  try {
    sys::check_allocation();
    return std::unique_ptr<char[]>(new char[capacity]);
  } catch (...) {
    if (owned && fd >= 0) sys::close(fd);
    throw;
  }
}
}  // namespace

OutputStream::OutputStream(int fd, StreamMode mode, size_t capacity, bool owned)
    : fd_(fd), mode_(mode), owned_(owned), capacity_(capacity < 16 ? 16 : capacity),
      buffer_(new_buffer(capacity_, fd, owned)) {}

OutputStream::OutputStream(StreamMode mode, size_t capacity)
    : fd_(-1), mode_(mode), owned_(false), in_memory_(true), capacity_(capacity < 16 ? 16 : capacity),
      buffer_(new_buffer(capacity_, -1, false)) {}

OutputStream::~OutputStream() { close(); }

void OutputStream::set_console_text() { console_text_ = std::make_unique<ConsoleText>(); }

void OutputStream::write_out(const char* data, size_t n) {
  if (!console_text_) return write_bytes_out(data, n);
  if (error_ != 0) return;
  try {
    std::u16string text = console_text_->take({data, n});
    error_ = write_to_console(fd_, text.data(), text.size());
  } catch (const std::bad_alloc&) {
    write_bytes_out(data, n);  // a message about memory still gets out
  }
}

void OutputStream::write_bytes_out(const char* data, size_t n) {
  while (n > 0 && error_ == 0) {
    ssize_t w = sys::write(fd_, data, n);
    if (w < 0) {
      error_ = errno;
    } else if (w == 0) {
      error_ = EIO;
    } else {
      data += w;
      n -= static_cast<size_t>(w);
    }
  }
}

// Room for `n` more bytes in a stream into memory.
void OutputStream::grow(size_t n) {
  size_t capacity = capacity_;
  while (capacity - used_ < n) capacity *= 2;
  sys::check_allocation();
  std::unique_ptr<char[]> bigger(new char[capacity]);
  std::memcpy(bigger.get(), buffer_.get(), used_);
  buffer_ = std::move(bigger);
  capacity_ = capacity;
}

// The buffer cannot take `n` more bytes, or they are a block or more: what
// it holds goes out first (or it grows). A piece of a block or more then goes
// out as it is: copying it into a large buffer first would add a copy of
// every stretch to the longest path of a parallel run, whose thread writes
// them.
void OutputStream::append_beyond(const char* data, size_t n) {
  if (in_memory_) {
    if (capacity_ - used_ < n) grow(n);
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
    return;
  }
  write_out(buffer_.get(), used_);
  used_ = 0;
  if (n >= capacity_ || n >= kBlockSize) {
    write_out(data, n);
    return;
  }
  std::memcpy(buffer_.get(), data, n);
  used_ = n;
}

namespace {
constexpr size_t kShortText = 16;
}  // namespace

void OutputStream::write_message(const char* data, size_t n) {
  std::string utf8;
  if (!is_ascii({data, n}) && utf8_from_shift_jis({data, n}, utf8)) {
    write_text(utf8.data(), utf8.size());
  } else {
    write_text(data, n);
  }
}

// A text that cannot be converted goes out as it stands.
const char* OutputStream::template_in_utf8(const char* fmt) {
  for (const auto& [from, converted] : utf8_templates_) {
    if (from == fmt) return converted.c_str();
  }
  std::string utf8;
  if (is_ascii(fmt) || !utf8_from_shift_jis(fmt, utf8)) return fmt;
  try {
    utf8_templates_.emplace_back(fmt, std::move(utf8));
  } catch (const std::bad_alloc&) {
    return fmt;
  }
  return utf8_templates_.back().second.c_str();
}

void OutputStream::write(const char* data, size_t n) {
  if (utf8_messages_) return write_message(data, n);
  write_text(data, n);
}

void OutputStream::write_text(const char* data, size_t n) {
  if (error_ != 0 || !open()) return;
  if (mode_ == StreamMode::binary) {
    append(data, n);
    return;
  }
  const char* stop = data + n;
  if (n <= kShortText) {
    // A short text (a card's end, a mark) is looked at byte by byte: cheaper
    // than a search call per line end.
    const char* from = data;
    for (const char* p = data; p < stop; ++p) {
      if (*p != '\n') continue;
      append(from, p - from);
      append("\r\n", 2);
      from = p + 1;
    }
    append(from, stop - from);
    return;
  }
  while (data < stop) {
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', stop - data));
    if (!lf) {
      append(data, stop - data);
      return;
    }
    append(data, lf - data);
    append("\r\n", 2);
    data = lf + 1;
  }
}

void OutputStream::format(const char* fmt, ...) {
  const char* tmpl = utf8_messages_ ? template_in_utf8(fmt) : fmt;
  char small[512];
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(small, sizeof small, tmpl, args);
  va_end(args);
  if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
    write_text(small, static_cast<size_t>(n));
  } else if (n >= 0) {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), tmpl, again);
    write_text(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

bool OutputStream::flush() {
  if (in_memory_) return true;  // its bytes stay until clear()
  if (fd_ >= 0 && used_ > 0) write_out(buffer_.get(), used_);
  used_ = 0;
  return error_ == 0;
}

int OutputStream::close() {
  if (fd_ < 0) return error_;
  flush();
  if (console_text_ && error_ == 0) {
    std::u16string rest = console_text_->finish();
    error_ = write_to_console(fd_, rest.data(), rest.size());
  }
  if (owned_ && sys::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_;
}
