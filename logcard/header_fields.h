// What the note and mail card writers share: the delimiter sets their header
// parsers split lines with, the copies a value is taken through, and the
// keyword lines the values go into.
#pragma once

#include <cstddef>
#include <cstring>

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

// A number as the cards write it ("%04d"), formatted once and copied where
// it goes in a fixed-size copy: the bytes past its digits do not count.
struct CardNumber {
  explicit CardNumber(int value) : length(static_cast<size_t>(format_decimal(digits, value, 4, '0') - digits)) {}
  char digits[16];
  size_t length;
};

using ::put_value;  // the fields' own, beside the numbers'
inline char* put_value(char* p, const CardNumber& number) {
  std::memcpy(p, number.digits, sizeof number.digits);
  return p + number.length;
}

// The most bytes a value may take in a card's head: a field kept in an
// array, each of its bytes an LF that becomes CR LF, or a number's copy.
template <class Value>
struct ValueRoom;
template <size_t N>
struct ValueRoom<char[N]> {
  static constexpr size_t kBytes = 2 * N;
};
template <>
struct ValueRoom<CardNumber> {
  static constexpr size_t kBytes = sizeof CardNumber::digits;
};

// A keyword line: "#K", the value, and the keyword's name with its line end
// (a constant whose only LF is its last byte).
template <class Value, size_t K>
struct KeywordLine {
  const Value& value;
  const char (&keyword)[K];
  static constexpr size_t kRoom = (sizeof kKeyStart - 1) + ValueRoom<Value>::kBytes + K;  // K: the LF as CR LF
};
template <class Value, size_t K>
KeywordLine(const Value&, const char (&)[K]) -> KeywordLine<Value, K>;

// Writes the keyword lines in the order given, in room that their values
// and names add up to, without a check per line. Inline, so that each line
// is a few moves.
template <class... Values, size_t... K>
inline void put_keyword_lines(CardText& text, const KeywordLine<Values, K>&... lines) {
  constexpr size_t kRoom = (KeywordLine<Values, K>::kRoom + ...);
  static_assert(kRoom <= CardText::kMostReserved, "a block of keyword lines fits the card's buffer");
  char* p = text.reserve(kRoom);
  ((p = put_value(put_constant(p, kKeyStart), lines.value), p = put_constant(p, lines.keyword)), ...);
  text.commit(p);
}

}  // namespace logcard
