// Messages on the standard error stream.
#pragma once

#include "common/output_stream.h"

// The standard error stream of a tool: text mode like every stream of the
// tools, buffered a little so that progress marks do not cost a system call
// each. Write failures on it are ignored. Its messages are in UTF-8 when it is
// a terminal and the run's character set (adopt_environment_character_set,
// called before the first use) is UTF-8.
OutputStream& error_stream();

// The standard output stream, for the answers to --help and --version, which
// a person may page or keep: made like the error stream, for its own descriptor.
OutputStream& output_stream();

// The perror form: the message, ": ", the system's text for `errnum`, a line feed.
void perror_form(OutputStream& err, const char* message, int errnum);
