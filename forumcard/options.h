// The options of a forumcard run and the usage text that lists them.
#pragma once

#include "card_options.h"
#include "output_stream.h"

struct ForumOptions {
  CardOptions card;           // /W and /K: what every card carries
  bool hyper_search = false;  // /I: title cards get the hyper-search lines
};

// The banner line: name, version, notice.
void write_banner(OutputStream& err);
void print_usage(OutputStream& err);

// Handles one argument that begins with "/". The letter alone decides ("/?x"
// prints the usage text); an unknown letter, or a /K or /W text too long for
// its slot, is reported on `err` and changes nothing.
void parse_option(ForumOptions& options, const char* arg, OutputStream& err);
