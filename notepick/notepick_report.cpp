#include "notepick/notepick_report.h"

#include "notepick/messages.h"

namespace notepick {

namespace {

enum Status { kReplaced = 0, kNoTempNameStatus = 1, kFailure = 255 };

int say(OutputStream& err, const char* format, const std::string& name) {
  err.format(format, name.c_str());
  return kFailure;
}

int write_message(OutputStream& err, const NotepickOutcome& outcome) {
  switch (outcome.end) {
    case NotepickEnd::done:
      return kReplaced;
    case NotepickEnd::too_few_arguments:
      print_usage(err);
      return kFailure;
    case NotepickEnd::cannot_read_folder:
    case NotepickEnd::cannot_read_log:
      return say(err, kCannotRead, outcome.name);
    case NotepickEnd::not_base_note_file:
      return say(err, kNotBaseNoteFile, outcome.name);
    case NotepickEnd::cannot_open_log:
    case NotepickEnd::cannot_create_temp:
      return say(err, kCannotOpen, outcome.name);
    case NotepickEnd::no_notes:
      return kFailure;
    case NotepickEnd::not_enough_memory:
      err.format("%s\n", kNotEnoughMemory);
      return kFailure;
    case NotepickEnd::no_memory_for_sort:
      err.write(kNoMemoryForSort);
      return kFailure;
    case NotepickEnd::no_temp_name:
      err.format(kNoTempName, "(null)");
      return kNoTempNameStatus;
    case NotepickEnd::cannot_update:
      return say(err, kCannotUpdate, outcome.name);
  }
  return kFailure;
}

}  // namespace

void print_usage(OutputStream& err) {
  err.write("\n");
  err.write(kBanner);
  err.write(kUsageIntro);
  err.write(kUsageHeading);
  err.write(kUsageCommand);
  err.write(kUsageLogs);
  err.write(kUsageOutput);
}

int report_notepick_outcome(OutputStream& err, const NotepickOutcome& outcome) {
  int status = write_message(err, outcome);
  err.flush();
  return status;
}

}  // namespace notepick
