// The masks of 64-byte blocks: the 32-byte compares some processors have give
// the bits the 16-byte ones give, on every byte value.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "line_ends.h"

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
    WideBlockMasks wide(chosen, count);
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
#endif

}  // namespace
