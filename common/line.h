// One line as the tools read it.
#pragma once

#include <cstddef>

// Every read asks for a line with a limit of 256 bytes, as the original stream
// library did: at most 255 bytes of text come back, ending after the first line
// feed or after the 255th byte. A longer line arrives in several such pieces,
// each handled as a line of its own, and that changes what the tools recognise.
inline constexpr size_t kReadLimit = 256;
inline constexpr size_t kLineMax = kReadLimit - 1;

// Room for the longest piece, its terminator and one spare byte, as in the
// original 257-byte buffers.
struct LineBuffer {
  char text[kLineMax + 2] = {};
  size_t length = 0;  // bytes of text; a NUL byte may stand inside them
};
