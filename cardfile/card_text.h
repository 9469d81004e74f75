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
// `width` needed); returns the end of what was written. Inline for the
// numbers of every card; the rest in format_decimal_slowly.
char* format_decimal_slowly(char* dest, int value, int width, char pad);
inline char* format_decimal(char* dest, int value, int width, char pad) {
  // The common case: a number below 10000 that needs no spaces (the years
  // and the zero-padded numbers of the cards), written as its digits padded
  // with zeros to the width.
  if (value >= 0 && value < 10000 && width <= 4) {
    int digits = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
    if (pad == '0' || digits >= width) {
      // The four digits by pairs, the leading zeros cut to the width.
      static constexpr char kPairs[] =
          "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
          "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
          "8081828384858687888990919293949596979899";
      char four[8] = {};  // the digits, then room for a fixed-size copy
      std::memcpy(four, kPairs + 2 * (value / 100), 2);
      std::memcpy(four + 2, kPairs + 2 * (value % 100), 2);
      int n = digits > width ? digits : width;
      std::memcpy(dest, four + 4 - n, 4);  // the last n digits, and bytes past them that do not count
      return dest + n;
    }
  }
  return format_decimal_slowly(dest, value, width, pad);
}

inline CardText& CardText::add_decimal(int value, int width, char pad) {
  char digits[32 + 12];
  if (width > 32) width = 32;  // no card line asks for more than four
  char* end = format_decimal(digits, value, width, pad);
  return add(std::string_view(digits, end - digits));
}
