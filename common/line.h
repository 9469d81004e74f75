// One line as the tools read it.
#pragma once

#include <cstddef>

// Every read asks for a line with a limit of 256 bytes: at most 255 bytes of
// text come back, ending after the first line feed or after the 255th byte. A
// longer line arrives in several such pieces, each handled as a line of its
// own, and that changes what the tools recognise: the cards of a log depend
// on the limit, so it stays fixed for a log converted again to give the
// same cards.
inline constexpr size_t kReadLimit = 256;
inline constexpr size_t kLineMax = kReadLimit - 1;

// Room for the longest piece and its terminator, with a byte to spare: the
// copies of a line that the card writers make (header_fields.h,
// index_line.h) have this size too, so a copy never needs a check of its own.
struct LineBuffer {
  char text[kLineMax + 2] = {};
  size_t length = 0;  // bytes of text; a NUL byte may stand inside them
};
