// notepick: collects the base notes of BBS logs into one file, which may be
// one of the logs.
#include <string>
#include <vector>

#include "cleanup_signals.h"
#include "report.h"
#include "run.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  return notepick::run_notepick(args, error_stream());
}
