// The card group of an index line, from the title and forum code cut out of
// it. Its cards carry the forum-code keyword that the message cards of the
// same forum carry.
#pragma once

namespace forumcard {

struct ForumRun;

// Untitled card A, title card B, untitled card C, for run.index.
void write_card_group(ForumRun& run);

}  // namespace forumcard
