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

// The LF and CR masks of 64-byte blocks, and the mask of a few more chosen
// bytes, in one pass over the block's bytes.
class BlockMasks {
 public:
  static constexpr size_t kMaxChosen = 6;

  // Takes the first kMaxChosen of `chosen`; callers give no more.
  BlockMasks(const char* chosen, size_t count) : count_(count < kMaxChosen ? count : kMaxChosen) {
    for (size_t i = 0; i < count_; ++i) {
      chosen_[i] = chosen[i];
#if defined(__SSE2__)
      wanted_[i] = _mm_set1_epi8(chosen[i]);
#endif
    }
  }

  // Bit i of each mask: p[i] is an LF, a CR, one of the chosen bytes.
  void scan(const char* p, uint64_t& lf, uint64_t& cr, uint64_t& chosen) const {
    lf = cr = chosen = 0;
#if defined(__SSE2__)
    const __m128i lf_bytes = _mm_set1_epi8('\n');
    const __m128i cr_bytes = _mm_set1_epi8('\r');
    for (int i = 0; i < 4; ++i) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
      __m128i any = _mm_setzero_si128();
      for (size_t k = 0; k < count_; ++k) any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, wanted_[k]));
      lf |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf_bytes)))) << (16 * i);
      cr |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, cr_bytes)))) << (16 * i);
      chosen |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(any))) << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
      uint64_t bit = uint64_t{1} << i;
      if (p[i] == '\n') lf |= bit;
      if (p[i] == '\r') cr |= bit;
      for (size_t k = 0; k < count_; ++k) {
        if (p[i] == chosen_[k]) chosen |= bit;
      }
    }
#endif
  }

 private:
  size_t count_;
  char chosen_[kMaxChosen] = {};
#if defined(__SSE2__)
  __m128i wanted_[kMaxChosen];
#endif
};

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

// BlockMasks with 32-byte compares, for code built for processors with AVX2
// (a function with the target attribute, called once they are known to be
// there); the class itself holds no vector, so it may be made anywhere.
class WideBlockMasks {
 public:
  WideBlockMasks(const char* chosen, size_t count) : count_(count < kMaxChosen ? count : kMaxChosen) {
    for (size_t i = 0; i < count_; ++i) chosen_[i] = chosen[i];
  }

  __attribute__((target("avx2"), always_inline)) inline void scan(const char* p, uint64_t& lf, uint64_t& cr,
                                                                    uint64_t& chosen) const {
    const __m256i lf_bytes = _mm256_set1_epi8('\n');
    const __m256i cr_bytes = _mm256_set1_epi8('\r');
    lf = cr = chosen = 0;
    for (int i = 0; i < 2; ++i) {
      __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      __m256i any = _mm256_setzero_si256();
      for (size_t k = 0; k < count_; ++k) any = _mm256_or_si256(any, _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(chosen_[k])));
      lf |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf_bytes)))) << (32 * i);
      cr |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr_bytes)))) << (32 * i);
      chosen |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(any))) << (32 * i);
    }
  }

 private:
  static constexpr size_t kMaxChosen = BlockMasks::kMaxChosen;
  size_t count_;
  char chosen_[kMaxChosen] = {};
};

#endif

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
