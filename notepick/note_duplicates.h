// Keeping one copy of each base note: a note captured in several logs, or
// several times in one, goes into the output once.
#pragma once

#include <algorithm>
#include <cstring>

#include "notepick/note_order.h"

namespace notepick {

// Keeps the first record of every run of records with the same forum code and
// base-note number, which in sorted order is the copy to write.
inline void drop_duplicate_notes(NoteList& notes) {
  auto same_base_note = [](const NoteRecord* a, const NoteRecord* b) {
    return a->base_note_number == b->base_note_number && std::strcmp(a->forum_code, b->forum_code) == 0;
  };
  notes.erase(std::unique(notes.begin(), notes.end(), same_base_note), notes.end());
}

}  // namespace notepick
