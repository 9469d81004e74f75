// Putting the note records in order: by forum and base note, the copy to
// keep of each first.
#pragma once

#include <string>
#include <vector>

#include "notepick/run_state.h"

namespace notepick {

using NoteList = std::vector<const NoteRecord*>;

// Negative, zero or positive: forum code ascending, base-note number
// ascending, marker number descending, log name descending, and last the
// offset descending, so that of two equal captures in one log the later one
// comes first. Only the very same note of the very same log compares equal.
// The sort's integer keys come from the same statement of the order.
int compare_notes(const NoteRecord& a, const NoteRecord& b, const std::vector<std::string>& log_names);

// One pointer per record; throws std::bad_alloc when there is no room.
NoteList note_pointers(const NotepickRun& run);

void sort_notes(const NotepickRun& run, NoteList& notes);

}  // namespace notepick
