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

// A note's place in the order as integers, so that the sort compares no
// texts and reads no record, which with many notes would be most of its time
// (notepick's row in bench/run).
struct SortKey {
  uint64_t first;   // the forum code's rank, the base-note number, the marker number descending
  uint32_t log;     // the log name's rank, descending
  uint64_t offset;  // descending
  const NoteRecord* note;
};

// The order of the notes, stated once: forum code ascending, base-note
// number ascending, marker number descending, log name descending, and last
// the offset descending. The forum code and the log name come as their ranks
// in byte order among the texts compared.
SortKey sort_key(const NoteRecord& note, uint32_t code_rank, uint32_t log_rank) {
  uint64_t number = static_cast<uint16_t>(note.base_note_number + 0x8000);  // ascending
  uint64_t marker = static_cast<uint16_t>(0x7FFF - note.marker_number);   // descending
  return {uint64_t{code_rank} << 32 | number << 16 | marker, ~log_rank, ~note.note_offset, &note};
}

bool key_less(const SortKey& a, const SortKey& b) {
  if (a.first != b.first) return a.first < b.first;
  if (a.log != b.log) return a.log < b.log;
  return a.offset < b.offset;
}

}  // namespace

// Two records rank their own texts: 0 and 1, or 0 for both when they are
// equal (strcmp and std::string compare unsigned bytes).
int compare_notes(const NoteRecord& a, const NoteRecord& b, const std::vector<std::string>& log_names) {
  int code = std::strcmp(a.forum_code, b.forum_code);
  int log = a.log_index == b.log_index ? 0 : log_names[a.log_index].compare(log_names[b.log_index]);
  SortKey key_a = sort_key(a, code > 0, log > 0);
  SortKey key_b = sort_key(b, code < 0, log < 0);
  return key_less(key_a, key_b) ? -1 : key_less(key_b, key_a) ? 1 : 0;
}

NoteList note_pointers(const NotepickRun& run) {
  sys::check_allocation();
  NoteList notes;
  notes.reserve(run.records.size());
  for (const NoteRecord& record : run.records) notes.push_back(&record);
  return notes;
}

namespace {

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
  for (const NoteRecord* note : notes) keys.push_back(sort_key(*note, code_rank[note->forum_code], log_rank[note->log_index]));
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
