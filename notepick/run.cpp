#include "notepick/run.h"

#include <new>
#include <optional>

#include "common/files.h"
#include "common/report.h"
#include "common/scratch_file.h"
#include "common/terminal_text.h"
#include "notepick/log_copies.h"
#include "notepick/messages.h"
#include "notepick/note_copier.h"
#include "notepick/note_duplicates.h"
#include "notepick/note_order.h"
#include "notepick/notepick_report.h"
#include "notepick/output_check.h"
#include "notepick/output_lock.h"
#include "notepick/parallel_scan.h"
#include "notepick/replace.h"
#include "notepick/run_state.h"
#include "notepick/scan.h"
#include "notepick/tempname.h"
#include "notepick/wildcard.h"

namespace notepick {

namespace {

// Whether every log (every name but the last) names a regular file: any
// other is copied as it is scanned, on the run's own thread.
bool all_logs_regular(const std::vector<std::string>& names) {
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    if (!is_regular_file(names[i].c_str())) return false;
  }
  return true;
}

// Takes the output's lock, waiting for another run that holds it; the
// outcome ends the run when no lock can be had.
NotepickOutcome lock_output(OutputLock& lock, const std::string& output, OutputStream& err) {
  LockResult locked = lock.take(output);
  if (locked == LockResult::held) {
    if (is_terminal(err.fd())) {
      err.format(kWaitingForLock, output.c_str());
      err.flush();
    }
    locked = lock.wait();
  }
  if (locked == LockResult::unavailable) return {NotepickEnd::cannot_update, output};
  return {};
}

// Scans every log; the outcome ends the run when it must end rather than
// write an output that lacks notes it should hold.
NotepickOutcome scan_logs(NotepickRun& run, const std::vector<std::string>& names) {
  unsigned helpers = scan_helpers_for(names.size() - 1);
  if (helpers && all_logs_regular(names)) {
    if (std::optional<NotepickOutcome> scanned = scan_logs_in_parallel(run, names, helpers, is_existing_output)) {
      return *scanned;
    }
  }
  const std::string& output = names.back();
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    ScanResult result = scan_log_file(run, names[i].c_str(), SkipPolicy::plain_lines);
    if (result == ScanResult::scanned) continue;
    NotepickOutcome outcome = scan_outcome(result, names[i]);
    if (result != ScanResult::cannot_open || is_existing_output(names[i], output)) return outcome;
    report_notepick_outcome(run.err, outcome);  // the run goes on without it
  }
  return {};
}

// Copies the kept notes into a temporary file and that into the output.
NotepickOutcome write_output(NotepickRun& run, NoteList& notes, const std::string& output) {
  OutputStream& err = run.err;
  ScratchFile temp(RemovalSlot::temporary);
  std::string failed_name;
  switch (create_temp_file(temp, temp_directory_from_environment(), failed_name)) {
    case TempResult::no_name:
      return {NotepickEnd::no_temp_name, {}};
    case TempResult::cannot_create:
      return {NotepickEnd::cannot_create_temp, failed_name};
    case TempResult::created:
      break;
  }
  err.write(kRemovingDuplicates);
  err.flush();
  drop_duplicate_notes(notes);
  WriteOutcome written;
  {
    OutputStream out(temp.fd(), StreamMode::binary, OutputStream::kFileBlockSize, false);
    written = write_notes(run, notes, out);
  }
  if (written.result == WriteResult::cannot_open) {
    return {NotepickEnd::cannot_open_log, run.log_names[written.log_index]};
  }
  if (written.result == WriteResult::changed) {
    return {NotepickEnd::cannot_read_log, run.log_names[written.log_index]};
  }
  if (written.result != WriteResult::written || !replace_output(output.c_str(), temp.fd())) {
    return {NotepickEnd::cannot_update, output};
  }
  err.format(kUpdated, output.c_str());
  return {};
}

NotepickOutcome run_steps(std::span<const char* const> args, OutputStream& err) {
  std::vector<std::string> names;
  std::string unreadable;
  if (!expand_arguments({args.begin(), args.end()}, names, unreadable)) {
    return {NotepickEnd::cannot_read_folder, unreadable};
  }
  if (names.size() < 2) return {NotepickEnd::too_few_arguments, {}};
  err.write(kBanner);
  OutputLock lock;  // given back once the output is replaced, or the run fails
  if (NotepickOutcome locked = lock_output(lock, names.back(), err); locked.ended()) return locked;
  if (check_output(names) == OutputCheck::not_base_note_file) return {NotepickEnd::not_base_note_file, names.back()};
  NotepickRun run(err);
  LogCopies copies;
  run.copies = &copies;
  // At a terminal a status line stands for the progress lines, decided once a run.
  if (is_terminal(err.fd())) run.progress = ProgressForm::status_line;
  NotepickOutcome scanned = scan_logs(run, names);
  if (scanned.ended()) return scanned;
  if (run.note_count == 0) return {NotepickEnd::no_notes, {}};
  NoteList notes;
  try {
    notes = note_pointers(run);
  } catch (const std::bad_alloc&) {
    return {NotepickEnd::no_memory_for_sort, {}};
  }
  err.write(kSorting);
  err.flush();
  sort_notes(run, notes);
  return write_output(run, notes, names.back());
}

}  // namespace

int run_notepick(std::span<const char* const> args, OutputStream& err) {
  // Out of memory, the scratch files are gone with the stack and nothing was replaced.
  return run_reported(err, [&] { return run_steps(args, err); }, NotepickOutcome{NotepickEnd::not_enough_memory, {}},
                      report_notepick_outcome);
}

}  // namespace notepick
