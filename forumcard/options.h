// The options of a forumcard run and the usage text that lists them.
#pragma once

#include "cardfile/card_options.h"
#include "common/output_stream.h"

namespace forumcard {

struct ForumOptions {
  CardOptions card;           // /W and /K: what every card carries
  bool hyper_search = false;  // /I: title cards get the hyper-search lines
};

// The banner line: name, version, notice.
void print_banner(OutputStream& err);
void print_usage(OutputStream& err);

// What the run says about an option argument: nothing, the usage text
// ("/?"), or that it is invalid and ignored.
enum class OptionNote { none, usage, invalid };

// Handles one argument that begins with "/". The letter alone decides ("/?x"
// asks for the usage text); an unknown letter, or a /K or /W text too long
// for its slot, changes nothing.
OptionNote parse_option(ForumOptions& options, const char* arg);

// The text after the option letter, which the invalid-option message shows;
// empty for "/X" and for a lone "/".
const char* option_value(const char* arg);

}  // namespace forumcard
