// How a forumcard run, or its conversion of the log, ended, and the one
// table that turns that into the message on the standard error stream and
// the exit status.
#pragma once

#include <string>

#include "common/output_stream.h"
#include "forumcard/options.h"

namespace forumcard {

enum class ForumEnd {
  done,               // every index line of the log has its cards
  too_few_arguments,  // fewer than the log and the card file: the usage text
  input_open,         // the log cannot be opened
  output_open,        // the card file cannot be opened, checked or emptied
  not_a_card_file,    // an existing card file that holds no cards: left untouched
  read_failed,        // a read of the log failed, or memory ran out
  write_failed,       // a write or the close of the card file failed
};

struct ForumOutcome {
  ForumEnd end = ForumEnd::done;
  int error = 0;     // the errno, for the perror-form messages
  std::string name;  // the card file, for not_a_card_file

  bool ended() const { return end != ForumEnd::done; }
};

// Writes the outcome's message (none for `done`) and returns the exit
// status: 0 done, 1 the log cannot be opened, 2 the card file cannot be
// created or written, 3 the log cannot be read, 255 too few arguments.
int report_forumcard_outcome(OutputStream& err, const ForumOutcome& outcome);


}  // namespace forumcard
