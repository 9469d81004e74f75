/*
 * Copies header text into NUL-terminated buffers, cut to size except in remove_tabs.
 */
#include "logcard/header_fields.h"

#include <cstring>

namespace logcard {

void copy_field(char* dest, size_t size, const char* src) {
  // `size` must be at least 1, since size - 1 would wrap round at 0.
  size_t n = strnlen(src, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

LineCopy::LineCopy(const char* line, bool drop_last) {
  size_t n = strnlen(line, sizeof text - 1);
  std::memcpy(text, line, n);
  text[n] = '\0';
  if (drop_last && n > 0) text[n - 1] = '\0';
}

void remove_tabs(char* dest, const char* src) {
  for (; *src; ++src) {
    if (*src != '\t') *dest++ = *src;
  }
  *dest = '\0';
}

}  // namespace logcard
