#include "notepick/note_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>
#include <string_view>
#include <unordered_map>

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

namespace {

// A note's place in compare_notes' order as integers, so that the sort
// compares no texts and reads no record: each distinct forum code and log
// name is ranked once. With many notes the string compares through the
// pointers took a sixth of a run.
struct SortKey {
  uint64_t first;   // the forum code's rank, the base-note number, the marker number descending
  uint32_t log;     // the log name's rank, descending
  uint64_t offset;  // descending
  const NoteRecord* note;
};

bool key_less(const SortKey& a, const SortKey& b) {
  if (a.first != b.first) return a.first < b.first;
  if (a.log != b.log) return a.log < b.log;
  return a.offset < b.offset;
}

// The forum codes' ranks in byte order (string_view compares unsigned bytes,
// as strcmp does).
std::unordered_map<std::string_view, uint32_t> rank_codes(const NoteList& notes) {
  std::unordered_map<std::string_view, uint32_t> rank;
  for (const NoteRecord* note : notes) rank.emplace(note->forum_code, 0);
  std::vector<std::string_view> codes;
  codes.reserve(rank.size());
  for (const auto& entry : rank) codes.push_back(entry.first);
  std::sort(codes.begin(), codes.end());
  for (uint32_t i = 0; i < codes.size(); ++i) rank[codes[i]] = i;
  return rank;
}

// Each log index's rank by its name; a name given twice ranks once.
std::vector<uint32_t> rank_logs(const std::vector<std::string>& names) {
  std::vector<uint32_t> by_name(names.size());
  std::iota(by_name.begin(), by_name.end(), 0);
  std::sort(by_name.begin(), by_name.end(), [&names](uint32_t a, uint32_t b) { return names[a] < names[b]; });
  std::vector<uint32_t> rank(names.size());
  uint32_t r = 0;
  for (size_t i = 0; i < by_name.size(); ++i) {
    if (i > 0 && names[by_name[i]] != names[by_name[i - 1]]) ++r;
    rank[by_name[i]] = r;
  }
  return rank;
}

void sort_by_keys(const NotepickRun& run, NoteList& notes) {
  sys::check_allocation();
  std::unordered_map<std::string_view, uint32_t> code_rank = rank_codes(notes);
  std::vector<uint32_t> log_rank = rank_logs(run.log_names);
  std::vector<SortKey> keys;
  keys.reserve(notes.size());
  for (const NoteRecord* note : notes) {
    uint64_t number = static_cast<uint16_t>(note->base_note_number + 0x8000);  // ascending
    uint64_t marker = static_cast<uint16_t>(0x7FFF - note->marker_number);   // descending
    keys.push_back({uint64_t{code_rank[note->forum_code]} << 32 | number << 16 | marker,
                    ~log_rank[note->log_index], ~note->note_offset, note});
  }
  std::sort(keys.begin(), keys.end(), key_less);
  for (size_t i = 0; i < keys.size(); ++i) notes[i] = keys[i].note;
}

}  // namespace

void sort_notes(const NotepickRun& run, NoteList& notes) {
  try {
    sort_by_keys(run, notes);
  } catch (const std::bad_alloc&) {
    // Without room for the keys the records themselves are compared.
    std::sort(notes.begin(), notes.end(), [&run](const NoteRecord* a, const NoteRecord* b) {
      return compare_notes(*a, *b, run.log_names) < 0;
    });
  }
}

}  // namespace notepick
