// One run of logcard: start, line loop, end.
#pragma once

#include <span>

#include "common/output_stream.h"
#include "logcard/run_state.h"

namespace logcard {

// The whole run for the command line `logcard log-file card-file [options]`;
// `args` are the arguments after the program name. Everything it says goes
// to `err` (flushed before it returns). Returns the exit status (see
// report_logcard_outcome).
int run_logcard(std::span<const char* const> args, OutputStream& err);

// The line loop: hands every log line to the card writers until the end of
// the log, until a read or a write fails, or until run.header_places, when
// set, stops it where it is about to look for a header.
Stop convert_log(LogcardRun& run);

}  // namespace logcard
