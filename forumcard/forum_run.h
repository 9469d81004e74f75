// The state of one forumcard run, handed to each of its steps.
#pragma once

#include "index_line.h"
#include "input_stream.h"
#include "options.h"
#include "output_stream.h"

struct ForumRun {
  InputStream& log;
  OutputStream& cards;
  OutputStream& err;
  ForumOptions options;
  IndexCut index;  // title and forum code of the current index line
  // Read every line with the line read, without the fast path over plain
  // lines: the reference that the fast path is tested against.
  bool line_by_line = false;
};

// Reads the log to its end, writing a card group for every index line.
// Returns 0, or the exit status of a failed read or write (its message
// written to the error stream).
int convert_forum_log(ForumRun& run);

// The reports of a failed read of the log and a failed write of the card
// file, in the perror form; each returns the exit status that goes with it.
int report_read_failure(OutputStream& err, int errnum);
int report_write_failure(OutputStream& err, int errnum);
