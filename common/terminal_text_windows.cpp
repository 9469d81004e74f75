// Stand-in until the console is told from a file or pipe. The manifest makes
// UTF-8 the process code page, so arguments and names arrive as UTF-8.
#include <windows.h>

#include "terminal_text.h"

void adopt_environment_character_set() {}

bool locale_is_utf8() { return GetACP() == CP_UTF8; }

bool is_utf8_terminal(int) { return false; }
