// How a notepick run, or one of its steps, ended, and the one table that
// turns that into the message on the standard error stream and the exit
// status.
#pragma once

#include <string>

#include "common/output_stream.h"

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

}  // namespace notepick
