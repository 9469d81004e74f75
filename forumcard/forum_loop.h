// forumcard's line loop: a card group for every index line of the log.
#pragma once

#include "common/skip_policy.h"
#include "forumcard/forum_run.h"

namespace forumcard {

// Reads the log to its end, writing a card group for every index line, or
// stops at a read or a write that failed. `skip` is how it passes over the
// lines that cannot be index lines.
ForumOutcome convert_forum_log(ForumRun& run, SkipPolicy skip);

}  // namespace forumcard
