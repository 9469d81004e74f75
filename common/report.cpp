/*
 * Sets up the standard error stream on first use, matching its text encoding to the terminal, and
 * prints perror-style messages through it.
 */
#include "common/report.h"

#include <unistd.h>

#include <cstring>
#include <new>

#include "common/terminal_text.h"

OutputStream& error_stream() {
  static OutputStream stream(STDERR_FILENO, StreamMode::text, 4096, false);
  // A static's initialiser runs once, so later calls skip these checks.
  static const bool decided = [] {
    if (!is_utf8_terminal(STDERR_FILENO)) return true;
    stream.set_utf8_messages(true);
    try {
      if (is_utf16_console(STDERR_FILENO)) stream.set_console_text();
    } catch (const std::bad_alloc&) {
      // the bytes go to the console as they are
    }
    return true;
  }();
  (void)decided;
  return stream;
}

void perror_form(OutputStream& err, const char* message, int errnum) {
  err.write(message);
  err.write(": ");
  err.write(std::strerror(errnum));
  err.write("\n");
  err.flush();
}
