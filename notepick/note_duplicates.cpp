/*
 * Drops repeated notes by comparing neighbours only, so the list must already be in sort_notes'
 * order.
 */
#include "notepick/note_duplicates.h"

#include <algorithm>
#include <cstring>

namespace notepick {

namespace {

bool same_base_note(const NoteRecord* a, const NoteRecord* b) {
  return a->base_note_number == b->base_note_number && std::strcmp(a->forum_code, b->forum_code) == 0;
}

}  // namespace

void drop_duplicate_notes(NoteList& notes) {
  // Only pointers are erased; the records stay in the run.
  notes.erase(std::unique(notes.begin(), notes.end(), same_base_note), notes.end());
}

}  // namespace notepick
