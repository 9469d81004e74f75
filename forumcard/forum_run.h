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
};

}  // namespace forumcard
