/*
 * Gathers short pieces of text in a fixed buffer so that out_ gets fewer, larger writes. The add
 * methods return the object for chaining, and numbers are formatted on the stack before they go
 * through add. What was added last stays in the buffer until a flush.
 */
#include "card_text.h"

#include <cstring>

CardText& CardText::add(std::string_view text) {
  if (used_ + text.size() > kCapacity) {
    // Flushing before an oversized text is written directly keeps the bytes in order.
    flush();
    if (text.size() > kCapacity) {
      out_.write(text);
      return *this;
    }
  }
  std::memcpy(buffer_ + used_, text.data(), text.size());
  used_ += text.size();
  return *this;
}

CardText& CardText::add_left_justified(const char* text, size_t width) {
  std::string_view field(text);
  add(field);
  // A text wider than the field is kept whole, without padding. Padding longer than the free space
  // goes out in several rounds.
  for (size_t pad = width > field.size() ? width - field.size() : 0; pad > 0;) {
    if (used_ == kCapacity) flush();
    size_t n = pad < kCapacity - used_ ? pad : kCapacity - used_;
    std::memset(buffer_ + used_, ' ', n);
    used_ += n;
    pad -= n;
  }
  return *this;
}

CardText& CardText::add_decimal(int value, int width, char pad) {
  char digits[32 + 12];
  if (width > 32) width = 32;  // no card line asks for more than four
  char* end = format_decimal(digits, value, width, pad);
  return add(std::string_view(digits, end - digits));
}

void CardText::flush() {
  if (used_ > 0) out_.write(buffer_, used_);
  used_ = 0;
}

// Returns the end of the text and writes no NUL. A number wider than width is not cut: 100 at
// width 2 skips the fast path and comes out as 100.
char* format_decimal(char* dest, int value, int width, char pad) {
  // The common case: a number that fits its zero-padded width.
  static constexpr int kPowers[] = {1, 10, 100, 1000, 10000};
  if (pad == '0' && value >= 0 && width >= 1 && width <= 4 && value < kPowers[width]) {
    for (int i = width - 1; i >= 0; --i) {
      dest[i] = static_cast<char>('0' + value % 10);
      value /= 10;
    }
    return dest + width;
  }
  char reversed[12];
  int n = 0;
  // Through unsigned, so that the most negative int has its magnitude.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    reversed[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int length = n + (value < 0 ? 1 : 0);
  int fill = width > length ? width - length : 0;
  if (pad == ' ') {
    for (int i = 0; i < fill; ++i) *dest++ = ' ';
  }
  // The sign goes after spaces but before zeros: -5 at width 4 gives two spaces and -5, or -005.
  if (value < 0) *dest++ = '-';
  if (pad != ' ') {
    for (int i = 0; i < fill; ++i) *dest++ = '0';
  }
  while (n > 0) *dest++ = reversed[--n];
  return dest;
}
