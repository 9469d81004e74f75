// The decimal conversion of the tools' 16-bit C library.
#pragma once

#include <cstdint>

// The digits of 0 to 99, two for each, value v at 2 * v: numbers written by
// pairs of digits, for the dates and numbers every card holds.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Skips spaces and TABs only (not CR, VT or FF as atoi would), takes one "+"
// or "-" and the digits that follow; no digits give 0. The value wraps modulo
// 65536 into a signed 16-bit number. A null text gives 0.
inline int16_t to_int16(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint16_t value = 0;  // unsigned, so that wrapping is defined
  for (; *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10u + (*p - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

// The same conversion of the bytes in [begin, end), which need no terminator:
// for a word found in place in a line. Inline: a header line has three.
inline int16_t to_int16(const char* begin, const char* end) {
  const char* p = begin;
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint16_t value = 0;  // unsigned, so that wrapping is defined
  for (; p < end && *p >= '0' && *p <= '9'; ++p) value = static_cast<uint16_t>(value * 10u + (*p - '0'));
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}
