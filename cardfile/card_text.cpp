#include "card_text.h"

#include <cstdint>
#include <cstring>

#include "line_ends.h"

// The buffer is full: what it holds goes out first, and a text too long for
// it goes out on its own.
CardText& CardText::add_beyond(std::string_view text) {
  flush();
  if (text.size() > kCapacity) {
    out_.write(text);
    return *this;
  }
  std::memcpy(buffer_, text.data(), text.size());
  used_ = text.size();
  return *this;
}

CardText& CardText::add_left_justified(const char* text, size_t width) {
  std::string_view field(text);
  add(field);
  for (size_t pad = width > field.size() ? width - field.size() : 0; pad > 0;) {
    if (used_ == kCapacity) flush();
    size_t n = pad < kCapacity - used_ ? pad : kCapacity - used_;
    std::memset(buffer_ + used_, ' ', n);
    used_ += n;
    pad -= n;
  }
  return *this;
}

namespace {

// Copies `n` bytes 16 at a time: may read and write up to 15 bytes beyond
// them, which both buffers of flush have room for.
void copy_short(char* dest, const char* src, size_t n) {
  for (size_t i = 0; i < n; i += 16) std::memcpy(dest + i, src + i, 16);
}

}  // namespace

void CardText::flush() {
  if (used_ == 0) return;
  std::memset(buffer_ + used_, 0, kSlack);  // what the last block reads past the text
  char translated[2 * kCapacity + 16];
  size_t n = 0;
  const char* from = buffer_;
  for (size_t block = 0; block < used_; block += 64) {
    uint64_t lf = block_mask(buffer_ + block, '\n');
    if (used_ - block < 64) lf &= (uint64_t{1} << (used_ - block)) - 1;
    for (; lf != 0; lf &= lf - 1) {
      const char* at = buffer_ + block + __builtin_ctzll(lf);
      copy_short(translated + n, from, at - from);
      n += at - from;
      translated[n++] = '\r';
      translated[n++] = '\n';
      from = at + 1;
    }
  }
  size_t rest = buffer_ + used_ - from;
  copy_short(translated + n, from, rest);
  out_.write_untranslated(translated, n + rest);
  used_ = 0;
}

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
