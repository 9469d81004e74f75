// One run of logcard: the driver that opens the files, runs the line loop
// (alone or in stretches) and ends the run.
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

}  // namespace logcard
