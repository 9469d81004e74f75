// The state of one forumcard run, handed to each of its steps.
#pragma once

#include "forumcard_report.h"
#include "index_line.h"
#include "input_stream.h"
#include "options.h"
#include "output_stream.h"

struct ForumRun {
  InputStream& in;    // the log
  OutputStream& out;  // the card file
  ForumOptions options;
  IndexCut index;  // title and forum code of the current index line
  // Read every line with the line read, without the fast path over plain
  // lines: the reference that the fast path is tested against.
  bool line_by_line = false;
};

// Reads the log to its end, writing a card group for every index line, or
// stops at a read or a write that failed.
ForumOutcome convert_forum_log(ForumRun& run);
