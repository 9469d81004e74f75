// Keeping one copy of each base note: a note captured in several logs, or
// several times in one, goes into the output once.
#pragma once

#include "notepick/note_order.h"

namespace notepick {

// Keeps the first record of every run of records with the same forum code and
// base-note number, which in sorted order is the copy to write.
void drop_duplicate_notes(NoteList& notes);

}  // namespace notepick
