// The line read of the tools spelled out one byte at a time, as a DOS stream
// library's getc and fgets did it: the yardstick that the block-wise
// InputStream is measured against.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class ReferenceReader {
 public:
  ReferenceReader(std::string_view data, bool text_mode) : data_(data), text_(text_mode) {}

  // A line of at most 255 bytes ending after its LF, as read_line gives it;
  // false when not a byte is left.
  bool read_line(std::string& line);
  // Up to `count` bytes, as read_block gives them.
  std::string read_block(size_t count);

 private:
  int get();  // the next byte, or -1 at the end

  std::string_view data_;
  bool text_;
  size_t pos_ = 0;
  bool ended_ = false;
};

// Every line of `data` in text mode.
std::vector<std::string> reference_text_lines(std::string_view data);
