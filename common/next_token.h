// Splits a text in place the way C's strtok does, with a delimiter set chosen
// per call, and with the position kept by the caller instead of in a hidden
// static.
#pragma once

struct TokenCursor {
  explicit TokenCursor(char* text) : rest(text) {}
  char* rest;  // where the next call starts; nullptr once the text is used up
};

// A delimiter set as a table of the 256 byte values, built once (constexpr
// where the set is a constant): the bytes passed over before a token, and
// those that end one, which are the same plus the text's terminating NUL.
class DelimiterSet {
 public:
  constexpr explicit DelimiterSet(const char* members) {
    for (; *members != '\0'; ++members) kinds_[index(*members)] = kSkip | kStop;
    kinds_[0] = kStop;
  }
  constexpr bool skips(char c) const { return kinds_[index(c)] & kSkip; }
  constexpr bool stops(char c) const { return kinds_[index(c)] & kStop; }

 private:
  static constexpr unsigned char kSkip = 1, kStop = 2;
  static constexpr unsigned index(char c) { return static_cast<unsigned char>(c); }

  unsigned char kinds_[256] = {};
};

// Passes over delimiter bytes, then returns the token up to the next byte of
// `delimiters`, which is overwritten with the terminator. Returns nullptr when
// only delimiters or nothing are left (a missing token).
char* next_token(TokenCursor& cursor, const DelimiterSet& delimiters);
inline char* next_token(TokenCursor& cursor, const char* delimiters) {
  return next_token(cursor, DelimiterSet(delimiters));
}

// A missing token counts as an empty text wherever it is copied.
inline const char* or_empty(const char* token) { return token ? token : ""; }
