#include "common/log_head.h"

#include "common/text_encoding.h"

namespace {
// Enough Japanese text to tell, and one read of the stream's buffer.
constexpr size_t kHeadSize = 64 * 1024;
}  // namespace

bool log_looks_like_utf8(InputStream& log) {
  std::string_view ahead = log.peek(kHeadSize + 1);
  // A sequence the head's end cuts off goes on in the bytes after it; one
  // that the log's end cuts off is ill-formed.
  bool more_follows = ahead.size() > kHeadSize;
  Utf8Check check = check_utf8(ahead.substr(0, kHeadSize), more_follows);
  return check.valid && check.has_three_byte;
}
