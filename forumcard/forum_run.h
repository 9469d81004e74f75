// The state of one forumcard run, handed to each of its steps.
#pragma once

#include "common/input_stream.h"
#include "common/output_stream.h"
#include "forumcard/forumcard_report.h"
#include "forumcard/index_line.h"
#include "forumcard/options.h"

namespace forumcard {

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

}  // namespace forumcard
