// logcard log-file card-file [options]: converts a captured BBS log into a
// card file, one card per forum message and per mail.
#include "cleanup_signals.h"
#include "converter.h"
#include "report.h"

int main(int argc, char* argv[]) {
  install_signal_handlers();
  return run_logcard(argc, argv, error_stream());
}
