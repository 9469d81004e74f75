// One run of notepick: scan the logs, sort and thin out the base notes, copy
// them into a temporary file and put that in place of the output.
#pragma once

#include <span>

#include "common/output_stream.h"

namespace notepick {

// `args` are the command-line arguments after the program name: log files,
// then the output file. Messages go to `err`. Returns the exit status
// (see report_notepick_outcome).
int run_notepick(std::span<const char* const> args, OutputStream& err);

}  // namespace notepick
