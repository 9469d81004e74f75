#include "report.h"

#include <unistd.h>

#include <cstring>

OutputStream& error_stream() {
  static OutputStream stream(STDERR_FILENO, StreamMode::text, 4096, false);
  return stream;
}

void perror_form(OutputStream& err, const char* message, int errnum) {
  err.write(message);
  err.write(": ");
  err.write(std::strerror(errnum));
  err.write("\n");
  err.flush();
}
