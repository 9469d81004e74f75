// notepick: collects the base notes of BBS logs into one file, which may be
// one of the logs.
#include <span>

#include "cleanup_signals.h"
#include "report.h"
#include "run.h"
#include "terminal_text.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  adopt_environment_character_set();
  std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  return notepick::run_notepick(args, error_stream());
}
