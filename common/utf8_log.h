// A log someone converted to UTF-8, read as the Shift JIS log it came from.
#pragma once

#include <cstddef>

#include "common/input_stream.h"

// The warning texts, with the log's name. logcard and forumcard read such a
// log converted; notepick copies notes byte for byte and only warns.
inline constexpr char kUtf8LogConverted[] = "Warning: %s is UTF-8; it is read converted to Shift JIS\n";
// With the count and the name; "〓" in Shift JIS.
inline constexpr char kUtf8LogReplaced[] = "Warning: %zu characters of %s have no Shift JIS form and became \x81\xac\n";
inline constexpr char kUtf8LogNotRead[] =
    "Warning: %s looks like UTF-8; the tools read Shift JIS logs (iconv -f UTF-8 -t CP932 converts one)\n";

// UTF-8 into Shift JIS as the lists and /K convert it (the system's code
// page 932 tables), for an InputStream's blocks: a byte-order mark at the
// log's start is dropped, a character without a Shift JIS form becomes "〓",
// and a byte that begins no well-formed sequence passes unchanged, so that no
// byte of a damaged log is lost.
class Utf8LogConversion final : public ByteConversion {
 public:
  size_t convert(char* data, size_t n, bool at_end) override;
  size_t put_back(char* dest) override;

  // The characters that became "〓" so far.
  size_t replaced() const { return replaced_; }

 private:
  size_t convert_run(const char* from, size_t n, char* to);

  bool at_start_ = true;
  char held_[kMostHeldBack] = {};
  size_t held_count_ = 0;
  size_t replaced_ = 0;
};
