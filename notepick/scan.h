// The scan of a log file for base notes: a four-line machine that recognises
// each note by its Note line, marker line, title line and length line, and
// keeps a note record for it.
#pragma once

#include <string>

#include "common/line_starts.h"
#include "common/skip_policy.h"
#include "common/output_stream.h"
#include "notepick/notepick_report.h"
#include "notepick/run_state.h"

namespace notepick {

enum class ScanResult {
  scanned,      // the whole file was read; its notes are recorded
  cannot_open,  // the file is passed over, unless it is the output
  cannot_read,  // a read failed: the run must end
  no_memory,    // no room for a record: the run must end
};

// What the result means for the run, for the log `name`: done for a log
// scanned whole.
NotepickOutcome scan_outcome(ScanResult result, const std::string& name);

// Scans one log file, adding a record per base note to the run and writing the
// file's progress line; a log that fails is reported by the caller. `skip`
// is how the scan passes over the lines between notes.
ScanResult scan_log_file(NotepickRun& run, const char* name, SkipPolicy skip);

// The same, but for the count at the end of the progress line, which the
// caller writes with report_found_count once the run's count includes the
// file's notes.
ScanResult scan_log_notes(NotepickRun& run, const char* name, SkipPolicy skip);

// The beginning of a Note line, and NUL: no other line begins a note, so
// the lines before one can be passed over (InputStream::take_plain_lines).
const LineStarts& note_line_leads();

// Where the line machine is in a note: the lines it has seen of it.
enum class NoteState {
  before_note,        // looking for a Note line
  after_note_line,    // a marker line must follow
  after_marker_line,  // the title line comes next, whatever it holds
  after_title_line,   // the length line comes next and completes the note
};

// What a line meant to the line machine.
enum class NoteEvent {
  none,
  marker_seen,    // a marker line, where a note's progress mark goes
  note_complete,  // the length line that completes the note in `fields.pending`
};

// One step of the line machine. The line is looked at up to its first NUL
// byte and is cut into fields in place.
NoteEvent advance_note_state(NoteState& state, char* line, ScanFields& fields);

// Set the pending note's fields from one line each, cutting it at blanks.
void split_note_line(char* line, NoteRecord& pending);
void split_marker_line(char* line, NoteRecord& pending);
void split_length_line(char* line, NoteRecord& pending);

}  // namespace notepick
