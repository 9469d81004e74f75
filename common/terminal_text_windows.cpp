// Stand-in until the console is told from a file or pipe.
#include "terminal_text.h"

void adopt_environment_character_set() {}

bool locale_is_utf8() { return false; }

bool is_utf8_terminal(int) { return false; }
