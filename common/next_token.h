// Splits a text in place the way C's strtok does, with a delimiter set chosen
// per call, and with the position kept by the caller instead of in a hidden
// static.
#pragma once

struct TokenCursor {
  explicit TokenCursor(char* text) : rest(text) {}
  char* rest;  // where the next call starts; nullptr once the text is used up
};

// Passes over delimiter bytes, then returns the token up to the next byte of
// `delimiters`, which is overwritten with the terminator. Returns nullptr when
// only delimiters or nothing are left (a missing token).
char* next_token(TokenCursor& cursor, const char* delimiters);

// A missing token counts as an empty text wherever it is copied.
inline const char* or_empty(const char* token) { return token ? token : ""; }
