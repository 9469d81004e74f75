// logcard's line loop: every line of the log handed to the card writers.
#pragma once

#include "common/skip_policy.h"
#include "logcard/run_state.h"

namespace logcard {

// Hands every log line to the card writers until the end of the log, until a
// read or a write fails, or until run.header_places, when set, stops it where
// it is about to look for a header. `skip` is how it passes over the lines
// between messages and within bodies that no recognizer looks at.
Stop convert_log(LogcardRun& run, SkipPolicy skip);

}  // namespace logcard
