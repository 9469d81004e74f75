/*
 * Parses decimal text into 16 bits, applying the sign after the digits have wrapped, so "40000"
 * gives -25536 and "-32768" comes out exact.
 */
#include "common/decimal.h"

int16_t to_int16(const char* text) {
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
