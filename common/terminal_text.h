// Which character set the person running a tool reads and types, decided
// once per run from the locale of the environment.
#pragma once

// Takes the character set of the environment's locale for the run. Only
// LC_CTYPE: the system's error texts stay the C library's English ones.
// A locale that is not installed leaves the "C" locale, which is not UTF-8.
void adopt_environment_character_set();

// The current locale's character set is UTF-8 (typed text is UTF-8).
bool locale_is_utf8();

// Messages written to `fd` reach a person at a UTF-8 terminal.
bool is_utf8_terminal(int fd);
