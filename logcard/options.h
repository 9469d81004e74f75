// The command-line options and the usage text.
#pragma once

#include "output_stream.h"
#include "run_state.h"

// Acts on one option argument ("/" and a capital letter, any value right
// after the letter). Unknown options and refused values are reported on
// `err` and change nothing.
void parse_option(LogcardOptions& options, const char* argument, OutputStream& err);

void print_usage(OutputStream& err);
void print_banner(OutputStream& err);
