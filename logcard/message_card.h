// Forum message cards: the header parsers and the card writer, which also
// hands mail headers on to the mail card writers.
#pragma once

#include <cstdint>
#include <string_view>

#include "card_writer.h"
#include "messages.h"
#include "next_token.h"
#include "run_state.h"

// The delimiter sets the header parsers split their lines with.
inline constexpr DelimiterSet kSpace(" ");
inline constexpr DelimiterSet kSpaceColon(" :");
inline constexpr DelimiterSet kSpaceColonParens(" :()");
inline constexpr DelimiterSet kIdDateDelimiters(" /()");

// Note kinds returned by parse_note_line.
inline constexpr int kBaseNote = 1;
inline constexpr int kReplyNote = 2;

// Looks at the current line; for a message or mail header writes its whole
// card, reading on through the log. Returns the header kind (0 to 5).
int write_message_card(Run& run);

// The note-number line: kBaseNote (reply 0) for "[ BASENOTE ] ...", else
// kReplyNote with the third word as the reply number.
int parse_note_line(const char* line, int16_t& reply);

// The title of a "Title: ..." or "Subject: ..." line: what follows the first
// run of spaces within the line's first 49 bytes.
void extract_title(const char* line, char (&title)[kTitleSize]);

// The ID/date line: the date (month/day/year, or year/month/day under /M),
// the sender ID and the handle, which comes from the handle list under /H
// (`handles` not null) when the line has none.
void parse_id_date_line(const char* line, MessageState& msg, bool mash, const LookupTable* handles);

// A keyword line: "#K", the value, and the keyword's name with its line end.
// Inline, so that the name's length is known where it is a constant.
template <size_t N>
inline void add_keyword_line(CardText& text, const char (&value)[N], std::string_view name) {
  text.add(kKeyStart).add_value(value).add(name);
}

// Sets the date text from the year, month and day: "%4d/%02d/%02d" of the
// year counted from 1900.
void format_date(MessageState& msg);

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
