#include "terminal_text.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

void adopt_environment_character_set() { std::setlocale(LC_CTYPE, ""); }

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

bool is_utf8_terminal(int fd) { return locale_is_utf8() && isatty(fd) == 1; }
