// notepick: collects the base notes of BBS logs into one file, which may be
// one of the logs.
#include <span>

#include "common/cleanup_signals.h"
#include "common/help_version.h"
#include "common/report.h"
#include "common/terminal_text.h"
#include "notepick/messages.h"
#include "notepick/notepick_report.h"
#include "notepick/run.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  adopt_environment_character_set();
  // The arguments as given, before any wildcard in them is expanded.
  std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  if (HelpVersion asked = find_help_version(args); asked != HelpVersion::none) {
    return answer_help_version(asked, {"notepick", notepick::kVersion, notepick::print_usage, 255});
  }
  return notepick::run_notepick(args, error_stream());
}
