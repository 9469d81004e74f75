// What a log line is: the header of a forum message or a mail, the line that
// ends a message body, or a pager line. Every test looks at the line's text
// only up to its first NUL byte, and never beyond it.
#pragma once

#include <cstdint>

#include "input_stream.h"
#include "lookup.h"

// Header kinds: 0 none, 1 to 3 note headers (with screen-clear sequences
// before "Note", or "Note " alone), 4 a "Sender" mail, 5 a "発信人" mail.
enum HeaderKind { kNoHeader = 0, kNoteCleared = 1, kNoteHomed = 2, kNotePlain = 3, kSenderMail = 4, kHasshinninMail = 5 };

// Returns the header kind. For a note header also takes the base-note number
// (its second word) and the forum code (its last word, without the opening
// parenthesis, cut at the closing one).
int classify_header(const char* line, int16_t& base_note, char (&forum_code)[kFieldSize]);

// 1 when the line ends a message body (a prompt, a command line, a screen
// control line, the next "Note " header), else 0. A line that begins with "#"
// gets ":" in its place and is body text. A "Note " line sets `pending_header`.
// `forums` is the forum table under /B, else nullptr.
int is_message_end(char* line, const LookupTable* forums, bool& pending_header);

// 1 for the pager's "-more(NN%)-" or "-more(N%)-" line, else 0.
int is_pager_line(const char* line);

// The beginnings of every line that is_message_end or is_pager_line looks at
// more closely (a "#" line, a prompt, an end line, a pager line), and NUL: a
// body line that begins otherwise is plain body text.
const LineStarts& body_line_stops();

// The beginnings of every message or mail header, and NUL: a line that
// begins otherwise is no header.
const LineStarts& header_line_stops();
