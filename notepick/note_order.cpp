#include "notepick/note_order.h"

#include <algorithm>
#include <cstring>

#include "common/sysio.h"

namespace notepick {

namespace {

template <typename T>
int descending(T a, T b) {
  return a > b ? -1 : a < b ? 1 : 0;
}

}  // namespace

int compare_notes(const NoteRecord& a, const NoteRecord& b, const std::vector<std::string>& log_names) {
  if (int c = std::strcmp(a.forum_code, b.forum_code)) return c;  // strcmp compares unsigned bytes
  if (a.base_note_number != b.base_note_number) return a.base_note_number < b.base_note_number ? -1 : 1;
  if (int c = descending(a.marker_number, b.marker_number)) return c;
  if (a.log_index != b.log_index) {
    if (int c = log_names[b.log_index].compare(log_names[a.log_index])) return c;
  }
  return descending(a.note_offset, b.note_offset);
}

NoteList note_pointers(const NotepickRun& run) {
  sys::check_allocation();
  NoteList notes;
  notes.reserve(run.records.size());
  for (const NoteRecord& record : run.records) notes.push_back(&record);
  return notes;
}

void sort_notes(const NotepickRun& run, NoteList& notes) {
  std::sort(notes.begin(), notes.end(), [&run](const NoteRecord* a, const NoteRecord* b) {
    return compare_notes(*a, *b, run.log_names) < 0;
  });
}

}  // namespace notepick
