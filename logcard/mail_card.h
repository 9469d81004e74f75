// Mail cards, for the two header layouts of the host's mail reader.
#pragma once

#include "common/skip_policy.h"
#include "logcard/run_state.h"

namespace logcard {

// Both take the mail header line from the current line, read the rest of the
// mail from the log and write its card; `skip` passes over the body's plain
// lines.
void write_sender_mail_card(LogcardRun& run, SkipPolicy skip);    // "Sender : ID (handle)"
void write_labelled_mail_card(LogcardRun& run, SkipPolicy skip);  // "発信人 : ID handle 受付 date time"

// The header parsers, each on its own copy of the line.
// "Sender" line: the sender ID and the handle; the line end stays in the copy.
void parse_sender_line(const char* line, MessageState& msg);
// "Date : yy/mm/dd hh:mm": the date text "19yy/mm/dd" and the after-date token.
void parse_mail_date_line(const char* line, MessageState& msg);
// "Subject: ..." or "件名 : ...": the title, its first word only.
void parse_mail_subject_line(const char* line, MessageState& msg, bool tab_removal);
// "発信人" line: sender ID, date text and after-date token; the handle comes
// from the handle list (`handles` not null) or is empty.
void parse_labelled_mail_line(const char* line, MessageState& msg, const LookupTable* handles);

}  // namespace logcard
