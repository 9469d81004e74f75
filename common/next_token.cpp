#include "next_token.h"

namespace {
// A loop rather than strchr: the sets are a few bytes long, and a call per
// byte of every header line was a good part of a run's time.
bool is_delimiter(char c, const char* delimiters) {
  if (c == '\0') return false;
  for (const char* d = delimiters; *d != '\0'; ++d) {
    if (*d == c) return true;
  }
  return false;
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
