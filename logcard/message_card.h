// Forum message cards: the card writer, and the look at a header line that
// hands a mail on to the mail card writers.
#pragma once

#include "common/skip_policy.h"
#include "logcard/run_state.h"

namespace logcard {

// Looks at the current line; for a message or mail header writes its whole
// card, reading on through the log (`skip` passes over the body's plain
// lines). A read or write that fails stops the run (run.stop says why).
void write_message_card(LogcardRun& run, SkipPolicy skip);

}  // namespace logcard
