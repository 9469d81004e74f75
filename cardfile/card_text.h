// The lines a card begins with, built in place and written in one go.
//
// Built rather than formatted line by line, because a log of many short
// messages spends most of its time in the cards' heads. The text is built
// as the card stream's text mode would write it, an LF in a value as CR LF
// too, so that it goes out as it stands: a card's head is a dozen short
// lines, each ended by a constant.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "common/decimal.h"
#include "common/output_stream.h"
#include "common/simd/byte_masks.h"

class CardText {
 public:
  // The most that reserve() gives at once.
  static constexpr size_t kMostReserved = 2048;
  // The widest padding put_padded_value writes, in whole blocks.
  static constexpr size_t kMostPadding = 48;

  explicit CardText(OutputStream& out) : out_(out) {}
  ~CardText() { flush(); }
  CardText(const CardText&) = delete;
  CardText& operator=(const CardText&) = delete;

  // Inline, so that the copy of a constant text is a few moves: its one LF
  // is its last byte or it has none, and the search for another folds away.
  CardText& add(std::string_view text) {
    size_t before_lf = !text.empty() && text.back() == '\n' ? text.size() - 1 : text.size();
    if (used_ + text.size() + 1 > kCapacity || (before_lf != 0 && std::memchr(text.data(), '\n', before_lf))) {
      return add_translated(text);
    }
    std::memcpy(buffer_ + used_, text.data(), before_lf);
    used_ += before_lf;
    if (before_lf != text.size()) {
      std::memcpy(buffer_ + used_, "\r\n", 2);
      used_ += 2;
    }
    return *this;
  }
  // A piece of a line as the line read hands it out, which holds an LF only
  // as its last byte, and any other byte (a NUL too) as text.
  CardText& add_piece(const char* text, size_t n) {
    if (used_ + n + 1 > kCapacity) return add_translated(std::string_view(text, n));
    bool ends_line = n > 0 && text[n - 1] == '\n';
    size_t before_lf = ends_line ? n - 1 : n;
    std::memcpy(buffer_ + used_, text, before_lf);
    used_ += before_lf;
    if (ends_line) {
      std::memcpy(buffer_ + used_, "\r\n", 2);
      used_ += 2;
    }
    return *this;
  }
  // A NUL-terminated field, as "%s" takes it.
  CardText& add_field(const char* text) { return add(std::string_view(text)); }
  // The same for a field kept in an array of N bytes with its NUL inside,
  // as the cards' values are: copied a block at a time while its end and
  // any LF are looked for, without a length count, a search and a copy call
  // per field, which a card of a dozen short fields would mostly spend its
  // time in.
  template <size_t N>
  CardText& add_value(const char (&field)[N]) {
    copy_array_field(field);
    return *this;
  }

  // Room for `n` bytes (at most kMostReserved) at the returned place, for the
  // writers below: a card's head, whose lines are known, is written there
  // without a check per piece. Hand the end of what was written to commit().
  char* reserve(size_t n) {
    if (used_ + n > kCapacity) flush();
    return buffer_ + used_;
  }
  void commit(const char* end) { used_ = static_cast<size_t>(end - buffer_); }

  // Hands what was built to the stream; call before writing to it directly.
  void flush();

 private:
  // Any text: each LF goes in as CR LF, the buffer written out as it fills.
  CardText& add_translated(std::string_view text);

  // Copies the field into the buffer and returns its length as the card
  // has it. The blocks may copy bytes past its end, which the next text
  // overwrites.
  template <size_t N>
  size_t copy_array_field(const char (&field)[N]) {
    if (used_ + N > kCapacity) flush();
    bool lf_seen;
    size_t n = copy_field_blocks(buffer_ + used_, field, lf_seen);
    if (lf_seen) {
      add_translated(std::string_view(field, n));
      return n;  // only the padding counts it, and it pads by the field's bytes
    }
    used_ += n;
    return n;
  }

  static constexpr size_t kCapacity = kMostReserved;
  // Room behind the text for the blocks a field copy writes.
  static constexpr size_t kSlack = 64;
  OutputStream& out_;
  char buffer_[kCapacity + kSlack];
  size_t used_ = 0;
};

// Writers at a place that CardText::reserve gave, each returning the end of
// what it wrote, in the card file's form as the adds above build it.
//
// A constant text whose only LF, if any, is its last byte: a few moves.
template <size_t N>
inline char* put_constant(char* p, const char (&text)[N]) {
  constexpr size_t n = N - 1;
  if (n > 0 && text[n - 1] == '\n') {
    std::memcpy(p, text, n - 1);
    std::memcpy(p + n - 1, "\r\n", 2);
    return p + n + 1;
  }
  std::memcpy(p, text, n);
  return p + n;
}
// A field kept in an array of N bytes with its NUL inside, as add_value
// takes it: needs room for 2 * N bytes (an LF in it becomes CR LF). Sets
// `length` to the field's own length.
template <size_t N>
inline char* put_value(char* p, const char (&field)[N], size_t& length) {
  bool lf_seen;
  size_t n = copy_field_blocks(p, field, lf_seen);
  length = n;
  if (!lf_seen) return p + n;
  for (size_t i = 0; i < n; ++i) {
    if (field[i] == '\n') *p++ = '\r';
    *p++ = field[i];
  }
  return p;
}
template <size_t N>
inline char* put_value(char* p, const char (&field)[N]) {
  size_t length;
  return put_value(p, field, length);
}
// As "%-Ns" with N `width`: the field as put_value writes it, then spaces
// up to `width` bytes (at most CardText::kMostPadding), written a block at a
// time: needs room for 2 * N + CardText::kMostPadding bytes.
template <size_t N>
inline char* put_padded_value(char* p, const char (&field)[N], size_t width) {
  size_t length;
  p = put_value(p, field, length);
  if (length < width) {
    std::memset(p, ' ', CardText::kMostPadding);
    p += width - length;
  }
  return p;
}

// Writes `value` as "%0Nd" (pad '0') or "%Nd" (pad ' ') does, N being
// `width`: at least `width` bytes, a minus sign in front of the zeros, into
// `dest` (room for 12 bytes beyond `width` needed); returns the end of what
// was written. Inline for the numbers of every card; the rest in
// format_decimal_slowly.
char* format_decimal_slowly(char* dest, int value, int width, char pad);
inline char* format_decimal(char* dest, int value, int width, char pad) {
  // The common case: a number below 10000 that needs no spaces (the years
  // and the zero-padded numbers of the cards), written as its digits padded
  // with zeros to the width.
  if (value >= 0 && value < 10000 && width <= 4) {
    int digits = value < 10 ? 1 : value < 100 ? 2 : value < 1000 ? 3 : 4;
    if (pad == '0' || digits >= width) {
      // The four digits by pairs, the leading zeros cut to the width.
      char four[8] = {};  // the digits, then room for a fixed-size copy
      std::memcpy(four, kDigitPairs + 2 * (value / 100), 2);
      std::memcpy(four + 2, kDigitPairs + 2 * (value % 100), 2);
      int n = digits > width ? digits : width;
      std::memcpy(dest, four + 4 - n, 4);  // the last n digits, and bytes past them that do not count
      return dest + n;
    }
  }
  return format_decimal_slowly(dest, value, width, pad);
}
