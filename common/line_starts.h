// The beginnings that send a line from the fast path over plain lines
// (InputStream::take_plain_lines) to the line read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/simd/byte_masks.h"

// A line is sent to the line read when its bytes in the file begin with one
// of the leads. A lead is a prefix that some recognizer looks for, cut before
// its first CR or LF and to kLeadMax bytes: the bytes of a one-piece line in
// the file before its line end are those of its piece, so every line that
// begins with such a prefix is sent. A line that cannot begin with any is
// plain to every recognizer that gave the prefixes. Sending more lines than
// needed is always safe: the line read is the reference.
class LineStarts {
 public:
  static constexpr size_t kLeadMax = 16;  // one 16-byte compare of leading_bytes_equal

  LineStarts(std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) add(prefix);
  }

  void add(std::string_view prefix) {
    size_t cut = prefix.find_first_of("\r\n");
    std::string_view lead = prefix.substr(0, cut < kLeadMax ? cut : kLeadMax);
    if (lead.empty()) {
      for (bool& first : first_) first = true;  // every line may begin so
      every_first_byte_ = true;
    } else if (!first_[static_cast<unsigned char>(lead[0])]) {
      first_[static_cast<unsigned char>(lead[0])] = true;
      first_bytes_.push_back(lead[0]);
    }
    leads_.push_back(lead);
    first_set_ = NibbleSet(first_bytes_.data(), first_bytes_.size());
    index_leads();
  }

  // The bytes that leads begin with, each once; meaningless when a lead is
  // empty (then every byte is one).
  const std::vector<char>& first_bytes() const { return first_bytes_; }
  bool every_first_byte() const { return every_first_byte_; }
  // The same bytes as a NibbleSet, for the widest compares.
  const NibbleSet& first_byte_set() const { return first_set_; }

  // True when the line at `line` may begin with a lead; also when fewer
  // bytes than a lead's are at hand before `stop` to tell.
  bool may_begin(const char* line, const char* stop) const {
    unsigned char first = static_cast<unsigned char>(*line);
    if (!first_[first]) return false;
    if (every_first_byte_) return true;
    size_t at_hand = static_cast<size_t>(stop - line);
    for (size_t i = from_[first]; i < to_[first]; ++i) {
      const Lead& lead = by_first_[i];
      if (at_hand < lead.size) return true;
      // One compare of the padded lead where its bytes are at hand.
      if (at_hand >= kLeadMax) {
        if (leading_bytes_equal(line, lead.bytes, lead.size, lead.mask)) return true;
        continue;
      }
      if (std::memcmp(line, lead.bytes, lead.size) == 0) return true;
    }
    return false;
  }

 private:
  // Orders the leads by their first byte, so that a line is compared only
  // with the leads that begin as it does.
  void index_leads() {
    by_first_.clear();
    for (std::string_view lead : leads_) {
      if (lead.empty()) continue;
      Lead entry;
      std::memcpy(entry.bytes, lead.data(), lead.size());
      entry.size = lead.size();
      entry.mask = static_cast<unsigned>((uint32_t{1} << lead.size()) - 1);
      by_first_.push_back(entry);
    }
    std::stable_sort(by_first_.begin(), by_first_.end(), [](const Lead& a, const Lead& b) {
      return static_cast<unsigned char>(a.bytes[0]) < static_cast<unsigned char>(b.bytes[0]);
    });
    for (size_t c = 0; c < 256; ++c) from_[c] = to_[c] = 0;
    for (size_t i = by_first_.size(); i-- > 0;) {
      unsigned char c = static_cast<unsigned char>(by_first_[i].bytes[0]);
      from_[c] = i;
      if (to_[c] == 0) to_[c] = i + 1;
    }
  }

  bool first_[256] = {};
  bool every_first_byte_ = false;
  std::vector<char> first_bytes_;
  NibbleSet first_set_;
  std::vector<std::string_view> leads_;  // views of the callers' constant texts
  // A lead that is not empty, padded to kLeadMax bytes; `mask` has a bit for
  // each of its own.
  struct Lead {
    char bytes[kLeadMax] = {};
    size_t size = 0;
    unsigned mask = 0;
  };
  std::vector<Lead> by_first_;  // by first byte
  size_t from_[256] = {};  // by_first_[from_[c], to_[c]) begin with byte c
  size_t to_[256] = {};
};
