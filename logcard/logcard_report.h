// How a logcard run ended, and the one table that turns that into the
// message on the standard error stream and the exit status.
#pragma once

#include <cstddef>
#include <string>

#include "common/output_stream.h"
#include "common/status_line.h"
#include "logcard/options.h"
#include "logcard/run_state.h"

namespace logcard {

enum class LogcardEnd {
  done,               // the cards are written (the summary is the run's own)
  too_few_arguments,  // fewer than the log and the card file: the usage text
  input_open,         // the log, or a lookup list, cannot be opened or read
  output_open,        // the card file cannot be opened, checked or emptied
  not_a_card_file,    // an existing card file that holds no cards: left untouched
  processing,         // a read of the log failed, or memory ran out
  option_open,        // a lookup list cannot be opened
  no_shift_jis_form,  // a UTF-8 lookup list with a character Shift JIS lacks
  write_failed,       // a write or the close of the card file failed
};

struct LogcardOutcome {
  LogcardEnd end = LogcardEnd::done;
  int error = 0;         // the errno, for the perror-form messages
  std::string name;      // the file, for the messages that name one
  size_t line = 0;       // the list's line, for no_shift_jis_form
};

// Writes the outcome's message (none for `done`) and returns the exit
// status: 0 done, 1 to 4 the error routine's codes (2 also for a failed
// write), 255 for too few arguments.
int report_logcard_outcome(OutputStream& err, const LogcardOutcome& outcome);


// The status line that stands for the marks when the standard error stream
// is a terminal: the counts of `msg` and, for a regular file of `log_size`
// bytes (0: none), the share read; none until the first message or mail.
class StatusLine final : public ReadProgress {
 public:
  StatusLine(OutputStream& err, const MessageState& msg, uint64_t log_size)
      : err_(err), msg_(msg), log_size_(log_size) {}

  void read_to(uint64_t offset) override;
  // Once more at the end of the loop.
  void finish();

 private:
  void draw(uint64_t offset);

  OutputStream& err_;
  const MessageState& msg_;
  const uint64_t log_size_;
  uint64_t offset_ = 0;  // the log read so far
  StatusPace pace_;
};

}  // namespace logcard
