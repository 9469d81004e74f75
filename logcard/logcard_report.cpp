/*
 * Maps each way a run can end to a message and an exit status, and draws the progress line while
 * the log is read. The two parts share no state: reads drive the line through read_to, finish
 * draws it a last time, and the outcome is reported separately.
 */
#include "logcard/logcard_report.h"

#include "common/report.h"
#include "logcard/messages.h"
#include "logcard/options.h"

namespace logcard {

namespace {

// The error routine's codes, which are the run's exit statuses.
enum Status { kDone = 0, kInputOpen = 1, kOutputOpen = 2, kProcessing = 3, kOptionOpen = 4, kTooFewArguments = 255 };

}  // namespace

int report_logcard_outcome(OutputStream& err, const LogcardOutcome& outcome) {
  switch (outcome.end) {
    case LogcardEnd::done:
      return kDone;
    case LogcardEnd::too_few_arguments:
      print_usage(err);
      return kTooFewArguments;
    case LogcardEnd::input_open:
      perror_form(err, kCantOpenInput, outcome.error);
      return kInputOpen;
    case LogcardEnd::output_open:
      perror_form(err, kCantOpenOutput, outcome.error);
      return kOutputOpen;
    case LogcardEnd::not_a_card_file:
      // No errno belongs to this end, so the text is formatted with the file's name instead of
      // going through perror_form.
      err.format(kNotACardFile, kCantOpenOutput, outcome.name.c_str());
      return kOutputOpen;
    case LogcardEnd::processing:
      perror_form(err, kErrorProcessing, outcome.error);
      return kProcessing;
    case LogcardEnd::option_open:
      perror_form(err, kCantOpenOption, outcome.error);
      return kOptionOpen;
    case LogcardEnd::no_shift_jis_form:
      err.format(kNoShiftJisForm, outcome.name.c_str(), outcome.line);
      return kOptionOpen;
    case LogcardEnd::write_failed:
      perror_form(err, kCantWriteOutput, outcome.error);
      return kOutputOpen;
  }
  return kProcessing;
}

// The offset is kept even when nothing is drawn, so finish can show the last one; pace_ is not
// asked until something has been counted.
void StatusLine::read_to(uint64_t offset) {
  offset_ = offset;
  if ((msg_.message_count != 0 || msg_.mail_count != 0) && pace_.due(offset)) draw(offset);
}

// Bypasses pace_, so counts that changed since the last draw still appear.
void StatusLine::finish() {
  if (msg_.message_count != 0 || msg_.mail_count != 0) draw(offset_);
}

void StatusLine::draw(uint64_t offset) {
  err_.format(kStatusLine, msg_.message_count, msg_.mail_count);
  if (log_size_ != 0) err_.format(kStatusShare, percent_read(offset, log_size_));
  err_.flush();
}

}  // namespace logcard
