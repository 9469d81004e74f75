// The words of a header line, found in place from bit masks of its
// delimiters rather than cut out of a copy of it one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/simd/byte_masks.h"
#include "logcard/header_fields.h"

namespace logcard {

// A word of a line, found in place.
struct Word {
  const char* begin = nullptr;
  const char* end = nullptr;
};

// The ID/date line's delimiters (kIdDateDelimiters) as bits: bit i of
// bits[i / 64] is set when byte i of the text is one, or lies at or beyond
// `length`. The 16-byte compares read only the text: the last block is the
// one that ends with it. They note on the way whether the text holds an LF.
struct DelimiterBits {
  static constexpr size_t kBits = 256;
  uint64_t bits[kBits / 64] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
  bool has_lf = false;

  DelimiterBits(const char* text, size_t length) : length_(length) {
    size_t i = 0;
    unsigned lfs = 0;
    for (; i + 16 <= length; i += 16) place(i, 16, block_delimiters(text + i, lfs));
    size_t rest = length - i;
    if (rest != 0) {
      unsigned m = 0;
      if (length >= 16) {
        m = block_delimiters(text + length - 16, lfs) >> (16 - rest);
      } else {
        for (size_t k = 0; k < rest; ++k) {
          m |= static_cast<unsigned>(kIdDateDelimiters.skips(text[i + k])) << k;
          lfs |= text[i + k] == '\n';
        }
      }
      place(i, rest, m);
    }
    has_lf = lfs != 0;
  }

  // Words `skip` to `wanted` - 1 (runs of bytes without a bit), as the
  // places where the bits change: edge[2 * w] begins word skip + w and
  // edge[2 * w + 1] ends it, at `length` at the latest. The words before
  // `skip` are only counted. Returns how many words there are, at most
  // `wanted`. `edge` has room for 2 * (wanted - skip) + kEdgeSlack places:
  // every change of a 64-bit word is stored before the count is looked at.
  static constexpr int kEdgeSlack = 64;
  int words(const char* text, const char** edge, int skip, int wanted) const {
    int edges = 0;
    int skipped = 2 * skip;  // edges still to drop
    const int most = 2 * (wanted - skip);
    uint64_t before = 1;  // the byte before the text counts as a delimiter
    for (size_t k = 0; k < kBits / 64; ++k) {
      uint64_t d = bits[k];
      uint64_t changes = d ^ ((d << 1) | before);
      before = d >> 63;
      for (; skipped > 0 && changes != 0; --skipped) changes &= changes - 1;
      const char* base = text + k * 64;
      for (; changes != 0; changes &= changes - 1) edge[edges++] = base + __builtin_ctzll(changes);
      // Beyond the text every bit is set: no word begins there.
      if (edges >= most || (((edges + skipped) & 1) == 0 && (k + 1) * 64 >= length_)) break;
    }
    int found = edges < most ? edges / 2 : most / 2;
    return skipped > 0 ? (2 * skip - skipped) / 2 : skip + found;
  }

 private:
  // `count` bits at `at`, which never runs over a 64-bit word: `at` is a
  // multiple of 16.
  void place(size_t at, size_t count, unsigned m) {
    uint64_t field = ((uint64_t{1} << count) - 1) << (at % 64);
    bits[at / 64] = (bits[at / 64] & ~field) | (static_cast<uint64_t>(m) << (at % 64));
  }

  size_t length_;

  static unsigned block_delimiters(const char* p, unsigned& lfs) { return block16_mask<' ', '/', '(', ')'>(p, lfs); }
};
static_assert(kIdDateDelimiters.skips(' ') && kIdDateDelimiters.skips('/') && kIdDateDelimiters.skips('(') &&
              kIdDateDelimiters.skips(')'));

}  // namespace logcard
