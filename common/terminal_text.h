// Which character set the person running a tool reads and types, decided
// once per run: from the locale of the environment on POSIX systems, from
// the program's code page on Windows (UTF-8, by the program's manifest).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Takes the character set of the environment's locale for the run. Only
// LC_CTYPE: the system's error texts stay the C library's English ones.
// A locale that is not installed leaves the "C" locale, which is not UTF-8.
// On Windows the code page is the program's own: nothing to take.
void adopt_environment_character_set();

// Typed text (arguments, file names) is UTF-8.
bool locale_is_utf8();

// Typed text is Shift JIS: a Japanese locale of that character set, or on
// Windows the Japanese code page.
bool locale_is_shift_jis();

// Messages written to `fd` reach a person who reads UTF-8 text: a UTF-8
// terminal, or on Windows a console (which is then given UTF-16 text, see
// is_utf16_console). Redirected to a file, a pipe or the null device, they
// stay bytes.
bool is_utf8_terminal(int fd);

// `fd` is a terminal (on Windows a console, its terminal processing turned
// on for the status lines): a person watches it.
bool is_terminal(int fd);

// `fd` is a Windows console, which takes text as UTF-16 (WriteConsoleW) and
// shows every character whatever its code page; never on POSIX systems.
bool is_utf16_console(int fd);

// Writes UTF-16 text to the console `fd`; 0 or an errno.
int write_to_console(int fd, const char16_t* text, size_t count);

// UTF-8 message bytes in pieces (as a stream's buffer gives them), turned
// into the UTF-16 text a console is given. A character cut by the end of a
// piece is completed by the next; ill-formed bytes show as U+FFFD.
class ConsoleText {
 public:
  std::u16string take(std::string_view bytes);
  // The end of the messages: a character still cut short shows as U+FFFD.
  std::u16string finish();

 private:
  std::string pending_;  // the head of a cut character
};
