// Copying the kept notes out of their logs into the output, byte for byte.
#pragma once

#include <cstdint>

#include "common/output_stream.h"
#include "notepick/note_order.h"
#include "notepick/run_state.h"

namespace notepick {

enum class WriteResult {
  written,
  cannot_open,  // a log could not be opened again
  changed,      // a log is no longer what the scan read: another file, cut short, or other bytes at a note
  failed,       // a log could not be read or the copy not be written
};

struct WriteOutcome {
  WriteResult result = WriteResult::written;
  uint32_t log_index = 0;  // for cannot_open and changed: the log, in NotepickRun::log_names
};

// Copies every note of `notes` from its log into `out`, in order, from the
// bytes the scan read: a log that grew since is copied as it was then.
WriteOutcome write_notes(const NotepickRun& run, const NoteList& notes, OutputStream& out);

}  // namespace notepick
