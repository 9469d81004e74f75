// Putting the note records in order, keeping one copy of each base note and
// copying the kept notes out of their logs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_stream.h"
#include "run_state.h"

namespace notepick {

using NoteList = std::vector<const NoteRecord*>;

// Negative, zero or positive: forum code ascending, base-note number
// ascending, marker number descending, log name descending, and last the
// offset descending, so that of two equal captures in one log the later one
// comes first. Only the very same note of the very same log compares equal.
int compare_notes(const NoteRecord& a, const NoteRecord& b, const std::vector<std::string>& log_names);

// One pointer per record; throws std::bad_alloc when there is no room.
NoteList note_pointers(const NotepickRun& run);

void sort_notes(const NotepickRun& run, NoteList& notes);

// Keeps the first record of every run of records with the same forum code and
// base-note number, which in sorted order is the copy to write.
void drop_duplicate_notes(NoteList& notes);

enum class WriteResult {
  written,
  cannot_open,  // a log could not be opened again
  failed,       // a log could not be read or the copy not be written
};

struct WriteOutcome {
  WriteResult result = WriteResult::written;
  uint32_t log_index = 0;  // for cannot_open: the log, in NotepickRun::log_names
};

// Copies every note of `notes` from its log into `out`, in order.
WriteOutcome write_notes(const NotepickRun& run, const NoteList& notes, OutputStream& out);

}  // namespace notepick
