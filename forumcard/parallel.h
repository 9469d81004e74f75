// Converting a large log on several threads at once, with the card file and
// the messages of the line loop alone.
//
// An index line makes its cards whatever came before it, so the log is cut
// into stretches at line starts and each helper converts a stretch of its
// own into memory, as the line loop would; the run's thread writes them into
// the card file in order and stops where the loop alone stops: at a read
// that failed, or where the log ends (its end, or a Ctrl-Z).
#pragma once

#include <cstdint>

#include "forum_run.h"

// Helpers for a regular log file of at least two stretches on a machine with
// more than one processor; 0 for any other (read by the loop alone).
struct ForumPlan {
  uint64_t log_size = 0;
  uint64_t stretch_size = 0;
  unsigned helpers = 0;
};
ForumPlan plan_forum_conversion(int log_fd);

// What convert_forum_log does, for the log open as `log_fd` from its start.
int convert_forum_log_in_parallel(ForumRun& run, int log_fd, const ForumPlan& plan);
