// Messages on the standard error stream.
#pragma once

#include <new>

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

// A tool's run from its steps to its exit status: `steps()` gives how the
// run ended, `out_of_memory` stands for a run that found no memory on the
// way (its files closed as it unwound), and `report(err, outcome)` writes the
// message and gives the status; the error stream is flushed after it.
template <class Outcome, class Steps, class Report>
int run_reported(OutputStream& err, Steps&& steps, const Outcome& out_of_memory, Report&& report) {
  Outcome outcome;
  try {
    outcome = steps();
  } catch (const std::bad_alloc&) {
    outcome = out_of_memory;
  }
  int status = report(err, outcome);
  err.flush();
  return status;
}
