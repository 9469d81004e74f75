// Forum message cards: the card writer, and the look at a header line that
// hands a mail on to the mail card writers.
#pragma once

#include "logcard/run_state.h"

namespace logcard {

// Looks at the current line; for a message or mail header writes its whole
// card, reading on through the log. A read or write that fails stops the run
// (run.stop says why).
void write_message_card(LogcardRun& run);

}  // namespace logcard
