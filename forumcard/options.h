// The options of a forumcard run and the usage text that lists them.
#pragma once

#include "cardfile/card_options.h"
#include "cardfile/tool_options.h"
#include "common/output_stream.h"

namespace forumcard {

struct ForumOptions {
  CardOptions card;           // /W and /K: what every card carries
  bool hyper_search = false;  // /I: title cards get the hyper-search lines
};

// The banner line: name, version, notice.
void print_banner(OutputStream& err);
void print_usage(OutputStream& err);

// Handles one argument that begins with "/". The letter alone decides ("/?x"
// asks for the usage text); an unknown letter, or a /K or /W text too long
// for its slot, changes nothing.
OptionNote parse_option(ForumOptions& options, const char* arg);

}  // namespace forumcard
