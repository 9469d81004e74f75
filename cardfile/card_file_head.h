// The test that keeps a log named as the card file from being emptied: every
// card file begins with the line "#S", so an existing regular file that holds
// something else is no card file of an earlier run.
#pragma once

enum class CardHead {
  accepted,     // a card file, an empty or new file, a device or a FIFO
  foreign,      // a regular file that holds something other than cards
  unreadable,   // its head could not be read: `error` says why
};

struct CardHeadCheck {
  CardHead verdict = CardHead::accepted;
  int error = 0;
};

// Looks at the first bytes of the file open for writing as `fd` under `path`,
// without changing or consuming anything (it is read through a descriptor of
// its own, since the card file is open write-only).
CardHeadCheck check_card_file_head(int fd, const char* path);
