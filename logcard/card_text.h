// The lines a card begins with, built in place and written in one go.
//
// A card's keyword and title lines were once printf-formatted one by one;
// building them here gives the same bytes at a fraction of the cost, which
// counts on logs of many short messages. The text goes out through the card
// stream's text mode, so an LF in a value still becomes CR LF: flush does
// that translation itself, finding the line feeds of 64 bytes at a time,
// since a card's head is a dozen short lines.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "output_stream.h"

class CardText {
 public:
  explicit CardText(OutputStream& out) : out_(out) {}
  ~CardText() { flush(); }
  CardText(const CardText&) = delete;
  CardText& operator=(const CardText&) = delete;

  // Inline, so that the copy of a constant text is a few moves.
  CardText& add(std::string_view text) {
    if (used_ + text.size() > kCapacity) return add_beyond(text);
    std::memcpy(buffer_ + used_, text.data(), text.size());
    used_ += text.size();
    return *this;
  }
  // A NUL-terminated field, as "%s" takes it.
  CardText& add_field(const char* text) { return add(std::string_view(text)); }
  // As "%-Ns": the field, then spaces up to `width` bytes.
  CardText& add_left_justified(const char* text, size_t width);
  // As "%0Nd" (pad '0') or "%Nd" (pad ' '): at least `width` bytes, a minus
  // sign in front of the zeros.
  CardText& add_decimal(int value, int width, char pad);

  // Hands what was built to the stream; call before writing to it directly.
  void flush();

 private:
  CardText& add_beyond(std::string_view text);

  static constexpr size_t kCapacity = 2048;
  // Room behind the text for whole 64-byte blocks and 16-byte copies read
  // past its end by flush.
  static constexpr size_t kSlack = 64;
  OutputStream& out_;
  char buffer_[kCapacity + kSlack];
  size_t used_ = 0;
};

// Writes `value` as add_decimal does into `dest` (room for 12 bytes beyond
// `width` needed); returns the end of what was written.
char* format_decimal(char* dest, int value, int width, char pad);
