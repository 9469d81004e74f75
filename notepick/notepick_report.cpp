/*
 * Turns the end of a run into a message and an exit status, and writes a log's progress while it
 * is scanned. The reporting functions test the run's progress form themselves, so a scan can call
 * them unconditionally. Messages and counts are flushed once complete, while names and marks may
 * wait in the stream.
 */
#include "notepick/notepick_report.h"

#include "common/files.h"
#include "notepick/messages.h"

namespace notepick {

namespace {

enum Status { kReplaced = 0, kNoTempNameStatus = 1, kFailure = 255 };

// `format` must take exactly one string, the name.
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
      // The text is a fixed argument here, so `outcome.name` is not used.
      err.format(kNoTempName, "(null)");
      return kNoTempNameStatus;
    case NotepickEnd::cannot_update:
      return say(err, kCannotUpdate, outcome.name);
  }
  // Reached only by a value that is none of the enumerators, which counts as a failure.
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

namespace notepick {

void report_scan_start(NotepickRun& run, const char* name) {
  if (run.progress == ProgressForm::marks) run.err.format(kProgressStart, name);
}

void report_note_mark(NotepickRun& run) {
  if (run.progress == ProgressForm::marks) run.err.write(kNoteMark);
}

void report_found_count(NotepickRun& run, const std::string& name) {
  if (run.progress == ProgressForm::none) return;
  if (run.progress == ProgressForm::marks) {
    run.err.format(kFoundCount, run.note_count);
  } else {
    // No name was written at the scan's start in this form, so it goes with the count.
    run.err.format(kScanFound, name.c_str(), run.note_count);
  }
  run.err.flush();
}

// `name` is kept as a pointer and must outlive this object. In other progress forms the size stays
// 0.
ScanStatus::ScanStatus(NotepickRun& run, const char* name, int fd) : run_(run), name_(name) {
  if (run.progress == ProgressForm::status_line) regular_file_size(fd, size_);
}

void ScanStatus::read_to(uint64_t offset) {
  if (!pace_.due(offset)) return;
  run_.err.format(kScanStatus, name_, run_.note_count);
  // Without a known size there is no share to work out, so the line ends at the count.
  if (size_ != 0) run_.err.format(kScanShare, percent_read(offset, size_));
  run_.err.flush();
}

}  // namespace notepick
