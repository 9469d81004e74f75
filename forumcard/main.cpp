// forumcard: turns the forum index pages of a log into title cards.
#include <span>

#include "cleanup_signals.h"
#include "report.h"
#include "run.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  return run_forumcard(args, error_stream());
}
