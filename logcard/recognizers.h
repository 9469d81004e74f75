// What a log line is: the header of a forum message or a mail, the line that
// ends a message body, or a pager line. Every test looks at the line's text
// only up to its first NUL byte, and never beyond it.
#pragma once

#include <cstdint>

#include "common/input_stream.h"
#include "logcard/lookup.h"

namespace logcard {

// A note header ("Note " alone or after the screen-clear sequences), a
// "Sender" mail or a "発信人" mail.
enum class HeaderKind { none, note, sender_mail, labelled_mail };

// Returns the header kind. For a note header also takes the base-note number
// (its second word) and the forum code (its last word, without the opening
// parenthesis, cut at the closing one).
HeaderKind classify_header(const char* line, int16_t& base_note, char (&forum_code)[kFieldSize]);

// What a line is to the body copy: body text, a line that ends the body (a
// prompt, a command line, a screen control line), or the next "Note "
// header, which ends it too and opens the next card. A line that begins
// with "#" is body text. `forums` is the forum table under /B, else nullptr.
enum class BodyLine { text, end, next_note };
BodyLine classify_body_line(const char* line, const LookupTable* forums);

// A body line that begins with "#" would read as a control line of the card
// file ("#E" ends a card): it gets ":" in place of the "#".
inline void mask_control_line(char* line) {
  if (line[0] == '#') line[0] = ':';
}

// 1 for the pager's "-more(NN%)-" or "-more(N%)-" line, else 0.
int is_pager_line(const char* line);

// The beginnings of every line that classify_body_line or is_pager_line looks at
// more closely (a "#" line, a prompt, an end line, a pager line), and NUL: a
// body line that begins otherwise is plain body text.
const LineStarts& body_line_leads();

// The beginnings of every message or mail header, and NUL: a line that
// begins otherwise is no header.
const LineStarts& header_line_leads();

}  // namespace logcard
