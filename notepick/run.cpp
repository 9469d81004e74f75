#include "run.h"

#include <new>
#include <optional>

#include "messages.h"
#include "output_check.h"
#include "parallel_scan.h"
#include "replace.h"
#include "run_state.h"
#include "scan.h"
#include "scratch_file.h"
#include "sort.h"
#include "sysio.h"
#include "tempname.h"
#include "wildcard.h"

namespace notepick {

namespace {

// True when `log` names the existing regular file that `output` names: its
// notes would be missing from the output that replaces it.
bool is_existing_output(const std::string& log, const std::string& output) {
  sys::Stat a, b;
  return sys::stat(log.c_str(), &a) == 0 && sys::stat(output.c_str(), &b) == 0 && a.regular() && sys::same_file(a, b);
}

// Scans every log; false when the run must end (reported) rather than write
// an output that lacks notes it should hold.
bool scan_logs(NotepickRun& run, const std::vector<std::string>& names) {
  if (unsigned helpers = run.line_by_line ? 0 : scan_helpers_for(names.size() - 1)) {
    if (std::optional<bool> scanned = scan_logs_in_parallel(run, names, helpers, is_existing_output)) return *scanned;
  }
  const std::string& output = names.back();
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    ScanResult result = scan_log_file(run, names[i].c_str());
    if (result == ScanResult::failed) return false;
    if (result == ScanResult::cannot_open && is_existing_output(names[i], output)) return false;
  }
  return true;
}

// Copies the kept notes into a temporary file and that into the output.
int write_output(NotepickRun& run, NoteList& notes, const std::string& output) {
  OutputStream& err = run.err;
  ScratchFile temp(ScratchSlot::temporary);
  std::string failed_name;
  switch (create_temp_file(temp, temp_directory_from_environment(), failed_name)) {
    case TempResult::no_name:
      err.format(kNoTempName, "(null)");
      return kExitNoTempName;
    case TempResult::cannot_create:
      err.format(kCannotOpen, failed_name.c_str());
      return kExitFailure;
    case TempResult::created:
      break;
  }
  err.write(kRemovingDuplicates);
  err.flush();
  drop_duplicate_notes(notes);
  WriteResult written;
  {
    OutputStream out(temp.fd(), StreamMode::binary, OutputStream::kBlockSize, false);
    written = write_notes(run, notes, out);
  }
  if (written == WriteResult::cannot_open) return kExitFailure;
  if (written != WriteResult::written || !replace_output(output.c_str(), temp.fd())) {
    err.format(kCannotUpdate, output.c_str());
    return kExitFailure;
  }
  err.format(kUpdated, output.c_str());
  return kExitReplaced;
}

int run_steps(const std::vector<std::string>& args, OutputStream& err) {
  std::vector<std::string> names;
  std::string unreadable;
  if (!expand_arguments(args, names, unreadable)) {
    err.format(kCannotRead, unreadable.c_str());
    return kExitFailure;
  }
  if (names.size() < 2) {
    print_usage(err);
    return kExitFailure;
  }
  err.write(kBanner);
  if (check_output(names) == OutputCheck::not_base_note_file) {
    err.format(kNotBaseNoteFile, names.back().c_str());
    return kExitFailure;
  }
  NotepickRun run(err);
  if (!scan_logs(run, names)) return kExitFailure;
  if (run.note_count == 0) return kExitFailure;
  NoteList notes;
  try {
    notes = note_pointers(run);
  } catch (const std::bad_alloc&) {
    err.write(kNoMemoryForSort);
    return kExitFailure;
  }
  err.write(kSorting);
  err.flush();
  sort_notes(run, notes);
  return write_output(run, notes, names.back());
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

int run_notepick(const std::vector<std::string>& args, OutputStream& err) {
  int status;
  try {
    status = run_steps(args, err);
  } catch (const std::bad_alloc&) {
    // Scratch files are gone with the stack; nothing was replaced.
    err.format("%s\n", kNotEnoughMemory);
    status = kExitFailure;
  }
  err.flush();
  return status;
}

}  // namespace notepick
