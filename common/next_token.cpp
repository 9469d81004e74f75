#include "next_token.h"

#include <cstring>

namespace {
bool is_delimiter(char c, const char* delimiters) {
  return c != '\0' && std::strchr(delimiters, c) != nullptr;
}
}  // namespace

char* next_token(TokenCursor& cursor, const char* delimiters) {
  char* p = cursor.rest;
  if (!p) return nullptr;
  while (is_delimiter(*p, delimiters)) ++p;
  if (*p == '\0') {
    cursor.rest = nullptr;
    return nullptr;
  }
  char* token = p;
  while (*p != '\0' && !is_delimiter(*p, delimiters)) ++p;
  if (*p != '\0') {
    *p = '\0';
    cursor.rest = p + 1;
  } else {
    cursor.rest = p;
  }
  return token;
}
