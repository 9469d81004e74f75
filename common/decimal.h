// The decimal conversion of the tools' 16-bit C library.
#pragma once

#include <cstdint>

// Skips spaces and TABs only (not CR, VT or FF as atoi would), takes one "+"
// or "-" and the digits that follow; no digits give 0. The value wraps modulo
// 65536 into a signed 16-bit number. A null text gives 0.
int16_t to_int16(const char* text);

// The same conversion of the bytes in [begin, end), which need no terminator:
// for a word found in place in a line.
int16_t to_int16(const char* begin, const char* end);
