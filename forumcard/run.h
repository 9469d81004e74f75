// A whole forumcard run.
#pragma once

#include <span>

#include "common/output_stream.h"

namespace forumcard {

// `args` are the arguments after the program name: the log file, the card
// file, then options. Messages go to `err`. Returns the exit status: 0 done,
// 1 the log cannot be opened, 2 the card file cannot be created or written,
// 3 the log cannot be read, 255 fewer than two arguments.
int run_forumcard(std::span<const char* const> args, OutputStream& err);

}  // namespace forumcard
