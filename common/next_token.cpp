#include "common/next_token.h"

// A map lookup per byte: header words are short, and strspn and strcspn each
// pay a set-up of their own that outweighs them.
char* next_token(TokenCursor& cursor, const DelimiterSet& delimiters) {
  char* p = cursor.rest;
  if (!p) return nullptr;
  while (delimiters.skips(*p)) ++p;  // a NUL is never skipped: the text ends there
  if (*p == '\0') {
    cursor.rest = nullptr;
    return nullptr;
  }
  char* token = p;
  while (!delimiters.stops(*p)) ++p;
  if (*p != '\0') {
    *p = '\0';
    cursor.rest = p + 1;
  } else {
    cursor.rest = p;
  }
  return token;
}
