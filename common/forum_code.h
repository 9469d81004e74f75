// The forum code in the last word of a message's header line, as logcard's
// note headers and notepick's Note lines both have it.
#pragma once

#include <cstddef>
#include <string_view>

// The code in the `n` bytes of the word at `word`: its text after the first
// byte (the opening parenthesis), in which a run of ")" at the start stays
// and the next ")" ends it; so does an LF when `lf_ends`, for a word that
// may run on to the line's end.
inline std::string_view forum_code_in(const char* word, size_t n, bool lf_ends) {
  const char* code = word + (n > 0 ? 1 : 0);
  size_t left = n > 0 ? n - 1 : 0;
  size_t end = 0;
  while (end < left && code[end] == ')') ++end;
  while (end < left && code[end] != ')' && !(lf_ends && code[end] == '\n')) ++end;
  return {code, end};
}
