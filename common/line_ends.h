// Finding the line feeds of a buffer 64 bytes at a time, for the stream's
// fast path over plain lines (InputStream::take_plain_lines).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/simd/byte_masks.h"

// Hands out the positions of the LF bytes in [from, stop) in ascending order.
// Each 64-byte block is compared at once into a bit mask, so a line costs a
// few instructions instead of a call. Only bytes below `stop` are ever read.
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
