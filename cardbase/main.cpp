// cardbase COMMAND ARCHIVE ...: the cards of card files kept in an SQLite
// archive, searched, shown and given back.
#include <span>

#include "cardbase/run.h"
#include "cardbase/text_output.h"
#include "common/cleanup_signals.h"
#include "common/terminal_text.h"

int main(int argc, char** argv) {
  install_signal_handlers();
  adopt_environment_character_set();
  cardbase::TextForm form = cardbase::text_form_of_locale();
  cardbase::TextOutput out(1, form), err(2, form);
  std::span<const char* const> args(argv + 1, argc > 0 ? argc - 1 : 0);
  int status = cardbase::run_cardbase(args, out, err);
  err.flush();
  return status;
}
