#include "report.h"

#include <unistd.h>

#include <cstring>

#include "terminal_text.h"

OutputStream& error_stream() {
  static OutputStream stream(STDERR_FILENO, StreamMode::text, 4096, false);
  static const bool decided = [] {
    stream.set_utf8_messages(is_utf8_terminal(STDERR_FILENO));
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
