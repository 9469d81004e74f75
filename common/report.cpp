#include "common/report.h"

#include <unistd.h>

#include <cstring>
#include <new>

#include "common/terminal_text.h"

namespace {

// Text mode, as every stream of the tools; UTF-8 messages for a person who
// reads them at a UTF-8 terminal.
void speak_to_reader(OutputStream& stream, int fd) {
  if (!is_utf8_terminal(fd)) return;
  stream.set_utf8_messages(true);
  try {
    if (is_utf16_console(fd)) stream.set_console_text();
  } catch (const std::bad_alloc&) {
    // the bytes go to the console as they are
  }
}

}  // namespace

OutputStream& error_stream() {
  static OutputStream stream(STDERR_FILENO, StreamMode::text, 4096, false);
  static const bool decided = (speak_to_reader(stream, STDERR_FILENO), true);
  (void)decided;
  return stream;
}

OutputStream& output_stream() {
  static OutputStream stream(STDOUT_FILENO, StreamMode::text, 4096, false);
  static const bool decided = (speak_to_reader(stream, STDOUT_FILENO), true);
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
