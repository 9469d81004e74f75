// The two kinds of card in a forum's card group. Both carry the forum-code
// keyword that the message cards of the same forum carry.
#pragma once

struct ForumRun;

// Keywords only; `letter` goes into the base-note keyword.
void write_untitled_card(ForumRun& run, char letter);
// Shows the forum title, and under /I the hyper-search line.
void write_title_card(ForumRun& run, char letter);
