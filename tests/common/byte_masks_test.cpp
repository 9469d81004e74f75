// The masks of 64-byte blocks: the 32-byte compares some processors have give
// the bits the 16-byte ones give, on every byte value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>

#include "common/simd/byte_masks.h"

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) void wide_scan(const WideBlockMasks& masks, const char* p, uint64_t& lf,
                                               uint64_t& cr, uint64_t& chosen) {
  masks.scan(p, lf, cr, chosen);
}

TEST(BlockMasks, WideComparesGiveTheNarrowMasks) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  const char chosen[] = {'\0', '\x1b', '[', '#', '<', '\x82'};
  std::mt19937 rng(7);
  char block[64];
  for (size_t count = 0; count <= sizeof chosen; ++count) {
    BlockMasks narrow(chosen, count);
    WideBlockMasks wide(NibbleSet(chosen, count));
    for (int round = 0; round < 2000; ++round) {
      // Mostly the bytes that matter, now and then any byte at all.
      for (char& c : block) c = rng() % 4 ? "\r\n\0\x1b[#<\x82" "ab"[rng() % 10] : static_cast<char>(rng());
      uint64_t lf1, cr1, chosen1, lf2, cr2, chosen2;
      narrow.scan(block, lf1, cr1, chosen1);
      wide_scan(wide, block, lf2, cr2, chosen2);
      ASSERT_EQ(lf1, lf2);
      ASSERT_EQ(cr1, cr2);
      ASSERT_EQ(chosen1, chosen2) << count << " chosen bytes";
    }
  }
}

// With more chosen bytes than eight high halves can tell apart, the wide
// mask holds every chosen byte, and others only as the set says it may.
TEST(BlockMasks, WideComparesFindEveryByteOfALargeSet) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 rng(9);
  for (int round = 0; round < 200; ++round) {
    char chosen[24];
    size_t count = 1 + rng() % sizeof chosen;
    bool member[256] = {};
    for (size_t i = 0; i < count; ++i) {
      chosen[i] = static_cast<char>(rng());
      member[static_cast<unsigned char>(chosen[i])] = true;
    }
    NibbleSet set(chosen, count);
    WideBlockMasks wide(set);
    char block[64];
    for (int value = 0; value < 256; value += 64) {
      for (int i = 0; i < 64; ++i) block[i] = static_cast<char>(value + i);
      uint64_t lf, cr, found;
      wide_scan(wide, block, lf, cr, found);
      for (int i = 0; i < 64; ++i) {
        bool bit = (found >> i) & 1;
        ASSERT_EQ(bit, set.holds(block[i])) << value + i;
        if (member[value + i]) {
          ASSERT_TRUE(bit) << value + i;
        }
      }
    }
  }
}
#endif

// Up to eight distinct high halves, the set holds the chosen bytes alone.
TEST(NibbleSet, IsExactForEightHighHalves) {
  const char chosen[] = {'\0', '#', '<', '-', '\x8e', '\x1b', 'N', 'O', 'n', '['};
  NibbleSet set(chosen, sizeof chosen);
  for (int c = 0; c < 256; ++c) {
    bool member = std::find(std::begin(chosen), std::end(chosen), static_cast<char>(c)) != std::end(chosen);
    EXPECT_EQ(set.holds(static_cast<char>(c)), member) << c;
  }
}

}  // namespace
