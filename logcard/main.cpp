// logcard log-file card-file [options]: converts a captured BBS log into a
// card file, one card per forum message and per mail.
#include <span>

#include "common/cleanup_signals.h"
#include "common/help_version.h"
#include "common/report.h"
#include "common/terminal_text.h"
#include "logcard/converter.h"
#include "logcard/messages.h"
#include "logcard/options.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  adopt_environment_character_set();
  std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  if (HelpVersion asked = find_help_version(args); asked != HelpVersion::none) {
    return answer_help_version(asked, {"logcard", logcard::kVersion, logcard::print_help, 2});
  }
  return logcard::run_logcard(args, error_stream());
}
