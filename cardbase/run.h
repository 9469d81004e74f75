// A cardbase run from its arguments (those after the program's name).
#pragma once

#include <span>

#include "cardbase/text_output.h"

namespace cardbase {

// `out` and `err` are the standard streams in the locale's form; returns the
// exit status.
int run_cardbase(std::span<const char* const> args, TextOutput& out, TextOutput& err);

}  // namespace cardbase
