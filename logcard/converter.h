// One run of logcard: start, line loop, end.
#pragma once

#include "output_stream.h"
#include "run_state.h"

// The whole run for the command line `logcard log-file card-file [options]`.
// Everything it says goes to `err` (flushed before it returns). Returns the
// exit status: 0 done, 1 to 4 from the error routine, 2 also for a failed
// card write, 255 for fewer than two file arguments.
int run_logcard(int argc, const char* const argv[], OutputStream& err);

// The line loop: hands every log line to the card writers until the end of
// the log, until a read or a write fails, or until run.header_places, when
// set, stops it where it is about to look for a header.
Stop convert_log(Run& run);
