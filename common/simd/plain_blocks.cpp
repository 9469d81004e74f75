#include "common/simd/plain_blocks.h"

#include <cstddef>
#include <cstdint>

#include "common/line.h"
#include "common/simd/byte_masks.h"

namespace {

// Whether a line that begins at one of the bits of `starts` in the 64-byte
// block may begin as `leads` says. Out of the block loops, which most blocks
// never leave for it: they keep their masks in registers.
__attribute__((noinline)) bool some_start_may_begin(const char* block, uint64_t starts, const char* stop,
                                                    const LineStarts& leads) {
  for (; starts != 0; starts &= starts - 1) {
    if (leads.may_begin(block + __builtin_ctzll(starts), stop)) return true;
  }
  return false;
}

// Where the fast path stands between 64-byte blocks. The mode is a constant
// of the loops, which keep their masks in registers.
template <bool kText>
struct PlainBlocks {
  static constexpr size_t kLongest = kText ? kLineMax : kLineMax - 1;  // bytes a plain line may have before its LF
  const char* start;         // the line that runs on into the next block
  uint64_t lf_before = 1;    // bit 0 of the next block starts a line
  uint64_t cr_before = 0;    // the byte before the first line counts as no CR

  // Takes the block at `block` with its masks (`firsts`: the line starts
  // worth a look); false when a line in it may not be plain (then `start` is
  // the first line not known to be).
  bool take(const char* block, const char* stop, const LineStarts& leads, uint64_t lf, uint64_t cr,
            uint64_t firsts) {
    if (kText && (lf & ~((cr << 1) | cr_before))) return false;  // an LF without its CR
    const char* first_lf = lf ? block + __builtin_ctzll(lf) : block + 64;
    if (static_cast<size_t>(first_lf - start) > kLongest) return false;  // too long for one piece
    uint64_t starts = ((lf << 1) | lf_before) & firsts;
    if (starts != 0 && some_start_may_begin(block, starts, stop, leads)) return false;
    if (lf) start = block + (63 - __builtin_clzll(lf)) + 1;
    lf_before = lf >> 63;
    cr_before = cr >> 63;
    return true;
  }
};

// With few first bytes to look for, the line starts that have one are found
// with compares too, and most blocks need no look at any start.
template <bool kText>
const char* skip_narrow_blocks(const char* line, const char* stop, const LineStarts& leads) {
  bool few_firsts = !leads.every_first_byte() && leads.first_bytes().size() <= BlockMasks::kMaxChosen;
  uint64_t every_start = few_firsts ? 0 : ~uint64_t{0};
  BlockMasks masks(leads.first_bytes().data(), few_firsts ? leads.first_bytes().size() : 0);
  PlainBlocks<kText> run{line};
  for (const char* block = line; stop - block >= 64; block += 64) {
    uint64_t lf, cr, firsts;
    masks.scan(block, lf, cr, firsts);
    if (!run.take(block, stop, leads, lf, cr, firsts | every_start)) break;
  }
  return run.start;
}

const char* skip_narrow(const char* line, const char* stop, const LineStarts& leads, bool text) {
  return text ? skip_narrow_blocks<true>(line, stop, leads) : skip_narrow_blocks<false>(line, stop, leads);
}

#if defined(HAVE_WIDE_BLOCK_MASKS)
// The same with 32-byte compares, on processors that have them; chosen once,
// at the first call. The first bytes are a NibbleSet however many there
// are, so every line start that is looked at has one.
template <bool kText>
__attribute__((target("avx2"))) const char* skip_wide_blocks(const char* line, const char* stop,
                                                             const LineStarts& leads) {
  WideBlockMasks masks(leads.first_byte_set());
  PlainBlocks<kText> run{line};
  for (const char* block = line; stop - block >= 64; block += 64) {
    uint64_t lf, cr, firsts;
    masks.scan(block, lf, cr, firsts);
    if (!run.take(block, stop, leads, lf, cr, firsts)) break;
  }
  return run.start;
}

const char* skip_wide(const char* line, const char* stop, const LineStarts& leads, bool text) {
  if (leads.every_first_byte()) return skip_narrow(line, stop, leads, text);
  return text ? skip_wide_blocks<true>(line, stop, leads) : skip_wide_blocks<false>(line, stop, leads);
}
#endif

SkipPlainBlocks widest_skip() {
#if defined(HAVE_WIDE_BLOCK_MASKS)
  __builtin_cpu_init();  // may run before the constructors that would do it
  if (__builtin_cpu_supports("avx2")) return skip_wide;
#endif
  return skip_narrow;
}

}  // namespace

const SkipPlainBlocks skip_plain_blocks = widest_skip();
