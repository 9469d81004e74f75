// forumcard: turns the forum index pages of a log into title cards.
#include <span>

#include "common/cleanup_signals.h"
#include "common/help_version.h"
#include "common/report.h"
#include "common/terminal_text.h"
#include "forumcard/messages.h"
#include "forumcard/options.h"
#include "forumcard/run.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  adopt_environment_character_set();
  // Drops the program name; an argc of 0 gives an empty span, where argc - 1 would become a huge
  // length.
  std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  // Answered before run_forumcard, so these requests need no log or card file.
  if (HelpVersion asked = find_help_version(args); asked != HelpVersion::none) {
    return answer_help_version(asked, {"forumcard", forumcard::forumcard_text::kVersion, forumcard::print_usage, 2});
  }
  return forumcard::run_forumcard(args, error_stream());
}
