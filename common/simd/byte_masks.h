// Compares of many bytes at once, as bit masks: vector compares where the
// processor has them, each with one portable loop that gives the same bits.
// The code that uses them never asks which processor it runs on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i set when p[i] == c, for the 64 bytes at p.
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

// Bit i set when p[i] is one of kBytes, for the 16 bytes at p; `lfs` gets
// the bits of the LF bytes too, so that a splitter of words learns on the
// way whether its text holds one.
template <char... kBytes>
inline unsigned block16_mask(const char* p, unsigned& lfs) {
#if defined(__SSE2__)
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i any = _mm_setzero_si128();
  ((any = _mm_or_si128(any, _mm_cmpeq_epi8(b, _mm_set1_epi8(kBytes)))), ...);
  lfs |= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n'))));
  return static_cast<unsigned>(_mm_movemask_epi8(any));
#else
  unsigned m = 0;
  for (int k = 0; k < 16; ++k) {
    m |= static_cast<unsigned>(((p[k] == kBytes) || ...)) << k;
    lfs |= p[k] == '\n';
  }
  return m;
#endif
}

// Whether the first `n` bytes at `line` are those of `padded`; both have 16
// bytes at hand, and `mask` has the low `n` bits set.
inline bool leading_bytes_equal(const char* line, const char* padded, size_t n, unsigned mask) {
#if defined(__SSE2__)
  (void)n;
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded));
  unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, text)));
  return (same & mask) == mask;
#else
  (void)mask;
  return std::memcmp(line, padded, n) == 0;
#endif
}

// Copies a field kept in an array of N bytes with its NUL inside to `dest`
// and returns its length, setting `lf_seen` when an LF stands in it. The
// copy goes in whole 16-byte blocks, so `dest` needs room for N bytes: those
// past the field's end do not count and are overwritten by what comes next.
template <size_t N>
inline size_t copy_field_blocks(char* dest, const char (&field)[N], bool& lf_seen) {
  static_assert(N % 16 == 0 && N <= 512, "whole 16-byte blocks of a short field");
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i lf = _mm_set1_epi8('\n');
  unsigned lfs_seen = 0;
  size_t n = N;
  for (size_t i = 0; i < N; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + i), block);
    unsigned lfs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lf)));
    if (unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, zero)))) {
      n = i + static_cast<size_t>(__builtin_ctz(nul));
      lfs_seen |= lfs & ((nul & (0u - nul)) - 1);  // those before the NUL
      break;
    }
    lfs_seen |= lfs;
  }
  lf_seen = lfs_seen != 0;
  return n;
#else
  size_t n = strnlen(field, N);
  lf_seen = std::memchr(field, '\n', n) != nullptr;
  std::memcpy(dest, field, n);
  return n;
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

// A set of byte values as two tables of 16 entries, looked up by a byte's
// low and high half: the byte is in the set when both entries share a bit.
// Each high half of a member gets one of eight bits; with more than eight
// distinct high halves some share one, and the set then also holds bytes
// that were not chosen (more line starts looked at, never one missed).
struct NibbleSet {
  uint8_t low[16] = {};
  uint8_t high[16] = {};

  NibbleSet() = default;
  NibbleSet(const char* chosen, size_t count) {
    int distinct = 0;
    for (size_t i = 0; i < count; ++i) {
      unsigned byte = static_cast<unsigned char>(chosen[i]);
      uint8_t& bit = high[byte >> 4];
      if (bit == 0) bit = static_cast<uint8_t>(1u << (distinct++ % 8));
      low[byte & 15] |= bit;
    }
  }
  bool holds(char c) const {
    unsigned byte = static_cast<unsigned char>(c);
    return (low[byte & 15] & high[byte >> 4]) != 0;
  }
};

#if defined(__x86_64__) && defined(__GNUC__)
#define HAVE_WIDE_BLOCK_MASKS 1
#include <immintrin.h>

// BlockMasks with 32-byte compares, for code built for processors with AVX2
// (a function with the target attribute, called once they are known to be
// there); the class itself holds no vector, so it may be made anywhere. The
// chosen bytes are a NibbleSet, found with two table lookups per 32 bytes
// however many there are. Elsewhere BlockMasks is the fallback.
class WideBlockMasks {
 public:
  explicit WideBlockMasks(const NibbleSet& chosen) : chosen_(chosen) {}

  __attribute__((target("avx2"), always_inline)) inline void scan(const char* p, uint64_t& lf, uint64_t& cr,
                                                                    uint64_t& chosen) const {
    const __m256i lf_bytes = _mm256_set1_epi8('\n');
    const __m256i cr_bytes = _mm256_set1_epi8('\r');
    const __m256i halves = _mm256_set1_epi8(0x0f);
    const __m256i low_table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chosen_.low)));
    const __m256i high_table =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chosen_.high)));
    lf = cr = chosen = 0;
    for (int i = 0; i < 2; ++i) {
      __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
      __m256i low = _mm256_shuffle_epi8(low_table, _mm256_and_si256(bytes, halves));
      __m256i high = _mm256_shuffle_epi8(high_table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halves));
      __m256i outside = _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
      lf |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lf_bytes)))) << (32 * i);
      cr |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, cr_bytes)))) << (32 * i);
      chosen |= static_cast<uint64_t>(~static_cast<uint32_t>(_mm256_movemask_epi8(outside))) << (32 * i);
    }
  }

 private:
  NibbleSet chosen_;
};

#endif
