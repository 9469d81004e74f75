// How a notepick run, or one of its steps, ended, and the one table that
// turns that into the message on the standard error stream and the exit
// status.
#pragma once

#include <string>

#include "common/output_stream.h"
#include "common/status_line.h"
#include "notepick/run_state.h"

namespace notepick {

enum class NotepickEnd {
  done,                  // the step is done; for the run: the output is replaced
  too_few_arguments,     // no log, or no output: the usage text
  cannot_read_folder,    // a folder of a wildcard argument cannot be read
  not_base_note_file,    // the output exists and is no base-note file: untouched
  cannot_open_log,       // a log cannot be opened (a log passed over says so too)
  cannot_read_log,       // a read of a log failed
  no_notes,              // the logs hold no base note: said by the progress lines
  not_enough_memory,     // while the notes are scanned, or anywhere else
  no_memory_for_sort,    // no room to sort the notes
  no_temp_name,          // every temporary name is taken
  cannot_create_temp,    // the temporary file cannot be created
  cannot_update,         // the copy cannot be written or put in place of the output
};

struct NotepickOutcome {
  NotepickEnd end = NotepickEnd::done;
  std::string name;  // the file the message names

  bool ended() const { return end != NotepickEnd::done; }
};

// The usage text, for too few arguments and for --help.
void print_usage(OutputStream& err);

// Writes the outcome's message (none for `done` and `no_notes`), flushed,
// and returns the exit status: 0 done, 1 no temporary name, else 255.
int report_notepick_outcome(OutputStream& err, const NotepickOutcome& outcome);

// A log's progress as its scan goes, in the run's progress form: its name
// as the scan begins, a mark at each note's marker line, the count at its
// end (the run's running total, once it holds the log's notes).
void report_scan_start(NotepickRun& run, const char* name);
void report_note_mark(NotepickRun& run);
void report_found_count(NotepickRun& run, const std::string& name);

// The status line of a log's scan at a terminal: the name, the running
// total and the share of the log (`fd`, when a regular file) read.
class ScanStatus final : public ReadProgress {
 public:
  ScanStatus(NotepickRun& run, const char* name, int fd);
  void read_to(uint64_t offset) override;

 private:
  NotepickRun& run_;
  const char* name_;
  uint64_t size_ = 0;  // 0: not a regular file
  StatusPace pace_;
};

}  // namespace notepick
