// The parsers of a forum message's header lines: the note-number line, the
// title and subject lines and the ID/date line.
#pragma once

#include <cstdint>

#include "logcard/header_fields.h"
#include "logcard/run_state.h"

namespace logcard {

// Note kinds returned by parse_note_line.
inline constexpr int kBaseNote = 1;
inline constexpr int kReplyNote = 2;

// The note-number line: kBaseNote (reply 0) for "[ BASENOTE ] ...", else
// kReplyNote with the third word as the reply number.
int parse_note_line(const char* line, int16_t& reply);

// The title of a "Title: ..." or "Subject: ..." line as the card has it:
// what follows the first run of spaces within the line's first 49 bytes,
// TAB bytes gone under /D (`tab_removal`), then cut at an LF less the CR
// bytes before it (see value_end.h).
void take_title(const char* line, bool tab_removal, char (&title)[kTitleSize]);

// The ID/date line: the date (month/day/year, or year/month/day under /M),
// the sender ID and the handle, which comes from the handle list under /H
// (`handles` not null) when the line has none.
void parse_id_date_line(const char* line, MessageState& msg, bool year_first_dates, const LookupTable* handles);

// Sets the date text from the year, month and day: the year counted from
// 1900 in four places (spaces in front), month and day in two digits each,
// joined by "/".
void format_date(MessageState& msg);

}  // namespace logcard
