// A look at the head of a log before it is converted.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/input_stream.h"
#include "common/text_encoding.h"

// Enough Japanese text to tell, and one read of the stream's buffer.
inline constexpr size_t kLogHeadSize = 64 * 1024;

// The log's first 64 KiB (or all of a shorter log) are valid UTF-8 holding a
// three-byte sequence: most likely a Shift JIS log someone converted. Takes
// nothing from the stream; a failed read is left for the conversion to report.
inline bool log_looks_like_utf8(InputStream& log) {
  std::string_view ahead = log.peek(kLogHeadSize + 1);
  // A sequence the head's end cuts off goes on in the bytes after it; one
  // that the log's end cuts off is ill-formed.
  bool more_follows = ahead.size() > kLogHeadSize;
  Utf8Check check = check_utf8(ahead.substr(0, kLogHeadSize), more_follows);
  return check.valid && check.has_three_byte;
}
