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

#include "common/stretch_plan.h"
#include "forumcard/forum_run.h"

namespace forumcard {

// An index line's cards are few, so a stretch costs little memory beyond
// its read buffer.
inline constexpr uint64_t kForumStretchSize = 1024 * 1024;
inline constexpr unsigned kMostForumHelpers = 7;

// What convert_forum_log does, for the log of run.in, a regular file read
// from its start with positioned reads (the stream itself is not read).
ForumOutcome convert_forum_log_in_parallel(ForumRun& run, const StretchPlan& plan);

}  // namespace forumcard
