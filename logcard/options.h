// The command-line options and the usage text.
#pragma once

#include "common/output_stream.h"
#include "logcard/run_state.h"

namespace logcard {

// What the run says about an option argument: nothing, the usage text
// ("/?"), or that it is invalid and ignored.
enum class OptionNote { none, usage, invalid };

// Acts on one option argument ("/" and a capital letter, any value right
// after the letter). Unknown options and refused values change nothing.
OptionNote parse_option(LogcardOptions& options, const char* argument);

// The text after the option letter, which the invalid-option message shows;
// empty for a lone "/".
const char* option_value(const char* argument);

void print_usage(OutputStream& err);
// The usage text completed with the options it leaves out, for --help.
void print_help(OutputStream& out);
void print_banner(OutputStream& err);

}  // namespace logcard
