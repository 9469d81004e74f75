// The command-line options and the usage text.
#pragma once

#include "cardfile/tool_options.h"
#include "common/output_stream.h"
#include "logcard/run_state.h"

namespace logcard {

// Acts on one option argument ("/" and a capital letter, any value right
// after the letter). Unknown options and refused values change nothing.
OptionNote parse_option(LogcardOptions& options, const char* argument);

void print_usage(OutputStream& err);
// The usage text completed with the options it leaves out, for --help.
void print_help(OutputStream& out);
void print_banner(OutputStream& err);

}  // namespace logcard
