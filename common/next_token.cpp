#include "next_token.h"

#include <cstring>

// strspn and strcspn stop at the NUL as the scan must, and are much quicker
// than a strchr per byte on the many header lines of a log.
char* next_token(TokenCursor& cursor, const char* delimiters) {
  char* p = cursor.rest;
  if (!p) return nullptr;
  p += std::strspn(p, delimiters);
  if (*p == '\0') {
    cursor.rest = nullptr;
    return nullptr;
  }
  char* token = p;
  p += std::strcspn(p, delimiters);
  if (*p != '\0') {
    *p = '\0';
    cursor.rest = p + 1;
  } else {
    cursor.rest = p;
  }
  return token;
}
