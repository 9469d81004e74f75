/*
 * Handles what the inline writers leave over: text needing LF translation or more room than the
 * buffer has left, emptying the buffer, and less common numbers.
 */
#include "cardfile/card_text.h"

#include <cstdint>
#include <cstring>

CardText& CardText::add_translated(std::string_view text) {
  for (char c : text) {
    if (used_ + 2 > kCapacity) flush();
    if (c == '\n') buffer_[used_++] = '\r';
    buffer_[used_++] = c;
  }
  return *this;
}

void CardText::flush() {
  if (used_ == 0) return;
  out_.write_untranslated(buffer_, used_);
  used_ = 0;
}

// Digits are gathered lowest first, then copied in reverse. Spaces precede the minus sign and
// zeros follow it: -5 in width 4 gives "  -5" or "-005".
char* format_decimal_slowly(char* dest, int value, int width, char pad) {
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
  if (value < 0) *dest++ = '-';
  if (pad != ' ') {
    for (int i = 0; i < fill; ++i) *dest++ = '0';
  }
  while (n > 0) *dest++ = reversed[--n];
  return dest;
}
