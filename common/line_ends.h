// Finding the line feeds and carriage returns of a buffer 64 bytes at a time,
// for the stream's fast path over plain lines (InputStream::take_plain_lines).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i set when p[i] == c, for the 64 bytes at p: vector compares where the
// compiler has SSE2, a plain loop otherwise.
inline uint64_t block_mask(const char* p, char c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(c);
  uint64_t m = 0;
  for (int i = 0; i < 4; ++i) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
    uint64_t bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
    m |= bits << (16 * i);
  }
  return m;
#else
  uint64_t m = 0;
  for (int i = 0; i < 64; ++i) m |= static_cast<uint64_t>(p[i] == c) << i;
  return m;
#endif
}

// Hands out the positions of the LF bytes in [from, stop) in ascending order.
// Each 64-byte block is compared at once into a bit mask (SSE2 where the
// compiler has it, a plain loop otherwise), so a line costs a few
// instructions instead of a call. Only bytes below `stop` are ever read.
class LineEnds {
 public:
  LineEnds(const char* from, const char* stop) : block_(from), stop_(stop) { load(); }

  // The next LF, or nullptr when there is none before `stop`.
  const char* next() {
    while (mask_ == 0) {
      block_ += kBlock;
      if (block_ >= stop_) return nullptr;
      load();
    }
    const char* lf = block_ + __builtin_ctzll(mask_);
    mask_ &= mask_ - 1;
    return lf;
  }

 private:
  static constexpr size_t kBlock = 64;

  void load() {
    size_t n = static_cast<size_t>(stop_ - block_);
    if (n >= kBlock) {
      mask_ = full_block_mask(block_);
    } else {
      mask_ = 0;
      for (size_t i = 0; i < n; ++i) mask_ |= static_cast<uint64_t>(block_[i] == '\n') << i;
    }
  }

  static uint64_t full_block_mask(const char* p) { return block_mask(p, '\n'); }

  const char* block_;
  const char* stop_;
  uint64_t mask_ = 0;
};
