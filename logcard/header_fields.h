// What the note and mail card writers share: the delimiter sets their header
// parsers split lines with, the copies a value is taken through, and the
// keyword line a value goes into.
#pragma once

#include <cstddef>
#include <string_view>

#include "cardfile/card_text.h"
#include "common/line.h"
#include "common/next_token.h"
#include "logcard/messages.h"

namespace logcard {

inline constexpr DelimiterSet kSpace(" ");
inline constexpr DelimiterSet kSpaceColon(" :");
inline constexpr DelimiterSet kSpaceColonParens(" :()");
inline constexpr DelimiterSet kIdDateDelimiters(" /()");

// Copies `src` without its TAB bytes.
void remove_tabs(char* dest, const char* src);

// Copies at most size - 1 bytes of `src`: a token cut to its field.
void copy_field(char* dest, size_t size, const char* src);

// A parser's own copy of a line's text, with its last byte (the line end)
// removed when `drop_last` is set.
struct LineCopy {
  LineCopy(const char* line, bool drop_last);
  char text[kLineMax + 2];
};

// A keyword line: "#K", the value, and the keyword's name with its line end.
// Inline, so that the name's length is known where it is a constant.
template <size_t N>
inline void add_keyword_line(CardText& text, const char (&value)[N], std::string_view name) {
  text.add(kKeyStart).add_value(value).add(name);
}

}  // namespace logcard
