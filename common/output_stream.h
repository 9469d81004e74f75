// A buffered write-only file stream.
//
// In text mode every LF goes out as CR LF, as a DOS text-mode stream wrote it;
// nothing is added at close. The first failed write is remembered and later
// output is dropped, so a caller can check failed() when it suits it and
// close() reports the outcome of the whole stream.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/input_stream.h"

class ConsoleText;

class OutputStream {
 public:
  static constexpr size_t kBlockSize = 64 * 1024;
  // For the tools' large outputs (card files, notepick's files): the page
  // cache takes a write in pieces as large as the write allows, so large
  // writes cost the kernel less per byte. The bench's logcard rows pinned to
  // one processor (processor time) show what the size is worth.
  static constexpr size_t kFileBlockSize = 1024 * 1024;

  // Takes ownership of an open descriptor unless `owned` is false (for the
  // standard error stream).
  OutputStream(int fd, StreamMode mode, size_t capacity = kBlockSize, bool owned = true);
  // A stream into memory: the buffer grows to hold everything written, until
  // clear(). For output made ahead of the place it will have in a file.
  explicit OutputStream(StreamMode mode, size_t capacity = kBlockSize);
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  void write(const char* data, size_t n);
  void write(std::string_view text) { write(text.data(), text.size()); }
  // Inline: the tools put a byte per message on the standard error stream.
  void put(char c) {
    if (c == '\n' || error_ != 0 || !open()) return write(&c, 1);
    append(&c, 1);
  }
  // Writes the bytes as they are in either mode: for bytes that already stand
  // as a text-mode write would put them (InputStream::take_plain_lines).
  void write_untranslated(const char* data, size_t n) {
    if (error_ != 0 || !open()) return;
    append(data, n);
  }
  void write_untranslated(std::string_view bytes) { write_untranslated(bytes.data(), bytes.size()); }
  // printf-style output through the same translation.
  void format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  // For a person at a UTF-8 terminal: the texts given to write() and the
  // templates given to format() are the tool's own Shift JIS texts and go out
  // in UTF-8, while format()'s arguments (file names, option text) go out as
  // they stand. Text from the user must therefore come through a "%s", and
  // templates are constants: each is converted once and kept by its address.
  void set_utf8_messages(bool on) { utf8_messages_ = on; }
  bool utf8_messages() const { return utf8_messages_; }
  // For a Windows console (is_utf16_console), with UTF-8 messages on: what
  // the buffer holds goes out as UTF-16 text through the console, not as
  // bytes. Throws std::bad_alloc.
  void set_console_text();

  // Writes out what is buffered; false when any write so far failed.
  bool flush();
  // Flushes and closes; returns 0 or the errno of the first failure.
  int close();

  bool failed() const { return error_ != 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }

  // A stream into memory: what it holds, and starting over.
  std::string_view contents() const { return {buffer_.get(), used_}; }
  void clear() { used_ = 0; }

 private:
  bool open() const { return fd_ >= 0 || in_memory_; }
  void append(const char* data, size_t n) {
    if (used_ + n > capacity_ || n >= kBlockSize) return append_beyond(data, n);
    std::memcpy(buffer_.get() + used_, data, n);
    used_ += n;
  }
  void append_beyond(const char* data, size_t n);
  void grow(size_t n);
  void write_out(const char* data, size_t n);
  void write_bytes_out(const char* data, size_t n);
  void write_text(const char* data, size_t n);
  void write_message(const char* data, size_t n);
  const char* template_in_utf8(const char* fmt);

  int fd_;
  StreamMode mode_;
  bool owned_;
  bool in_memory_ = false;
  size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  int error_ = 0;
  bool utf8_messages_ = false;
  std::unique_ptr<ConsoleText> console_text_;  // on a console only
  // Each template converted once: the few that a run uses, kept by address.
  std::vector<std::pair<const char*, std::string>> utf8_templates_;
};
