#include <windows.h>
#include <io.h>

#include <cerrno>

#include "common/terminal_text.h"

namespace {

// A console, not a file, a pipe or the null device: only a console has a
// mode (the C library's _isatty takes the null device for one as well).
bool is_console(int fd, HANDLE& handle, DWORD& mode) {
  intptr_t os_handle = _get_osfhandle(fd);
  if (os_handle == -1 || os_handle == -2) return false;
  handle = reinterpret_cast<HANDLE>(os_handle);
  return GetConsoleMode(handle, &mode) != 0;
}

bool is_console(int fd, HANDLE& handle) {
  DWORD mode = 0;
  return is_console(fd, handle, mode);
}

}  // namespace

// The C library keeps the "C" locale: the program's code page decides.
void adopt_environment_character_set() {}

bool locale_is_utf8() { return GetACP() == CP_UTF8; }

bool locale_is_shift_jis() { return GetACP() == 932; }

// With another code page (a system too old for the manifest) typed text is
// in that code page, and the messages stay the bytes the console shows by
// its own code page.
bool is_utf8_terminal(int fd) { return locale_is_utf8() && is_utf16_console(fd); }

// A status line ends with the erase-to-end-of-line sequence, which a
// console interprets only with its terminal processing on; a console that
// refuses it still takes the line, rewritten by its carriage return.
bool is_terminal(int fd) {
  HANDLE handle;
  DWORD mode = 0;
  if (!is_console(fd, handle, mode)) return false;
  SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  return true;
}

bool is_utf16_console(int fd) {
  HANDLE handle;
  return is_console(fd, handle);
}

int write_to_console(int fd, const char16_t* text, size_t count) {
  HANDLE handle;
  if (!is_console(fd, handle)) return ENOTTY;
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const auto* wide = reinterpret_cast<const wchar_t*>(text);
  while (count > 0) {
    // A console takes a few thousand characters at a time at most.
    DWORD piece = count < 8192 ? static_cast<DWORD>(count) : 8192, written = 0;
    if (piece < count && wide[piece - 1] >= 0xD800 && wide[piece - 1] < 0xDC00) --piece;  // a pair stays whole
    if (!WriteConsoleW(handle, wide, piece, &written, nullptr) || written == 0) return EIO;
    wide += written;
    count -= written;
  }
  return 0;
}
