// The end of a value taken from a header line or a lookup list.
#pragma once

#include <cstring>

namespace logcard {

// When nothing stops a field before the line's end (a forum code without its
// ")", a sender without the "(" of a handle), the line end is part of it:
// written out, it would break the card's keyword or title line in two. The
// value ends at its first LF, and CR bytes before that go too; a CR inside
// the value stays. Cut in place: it runs per message, on a field of a few
// dozen bytes.
inline void end_value_at_line_end(char* value) {
  size_t n = std::strlen(value);
  if (const char* lf = static_cast<const char*>(std::memchr(value, '\n', n))) n = static_cast<size_t>(lf - value);
  while (n > 0 && value[n - 1] == '\r') --n;
  value[n] = '\0';
}

}  // namespace logcard
