/*
 * Answers questions about the locale's codeset and about terminals; the codeset answers reflect
 * the environment only after adopt_environment_character_set has run, since a program starts in
 * the "C" locale.
 */
#include <langinfo.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "common/terminal_text.h"

// Only LC_CTYPE changes, so number formatting and sorting keep the "C" rules.
void adopt_environment_character_set() { std::setlocale(LC_CTYPE, ""); }

bool locale_is_utf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && std::strcmp(codeset, "UTF-8") == 0;
}

bool locale_is_shift_jis() {
  const char* codeset = nl_langinfo(CODESET);
  if (!codeset) return false;
  for (const char* name : {"SHIFT_JIS", "SJIS", "CP932", "WINDOWS-31J", "SHIFT-JIS", "MS932"}) {
    if (strcasecmp(codeset, name) == 0) return true;
  }
  return false;
}

bool is_terminal(int fd) { return isatty(fd) == 1; }

bool is_utf8_terminal(int fd) { return locale_is_utf8() && is_terminal(fd); }

// A terminal here takes bytes.
bool is_utf16_console(int) { return false; }

int write_to_console(int, const char16_t*, size_t) { return ENOTTY; }
