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
};
