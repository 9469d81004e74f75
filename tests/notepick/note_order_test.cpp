/*
 * Checks the order of notes at three levels: the comparison of two records, a whole sort, and the
 * dropping of duplicates that relies on the sort. Records are built by hand or drawn at random,
 * put into a run, and reached through a list of pointers into that run's records. The pointers are
 * taken once the records are complete, and duplicates are dropped from a list already sorted.
 */
#include "notepick/note_duplicates.h"
#include "notepick/note_order.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "common/sysio.h"

#include "test_support.h"

using namespace notepick;

namespace {

// `number` and `marker` must fit in 16 signed bits, and `code` with its ending NUL in forum_code,
// since strcpy checks no length.
NoteRecord record(const char* code, int number, int marker, uint32_t log, uint64_t offset) {
  NoteRecord r;
  std::strcpy(r.forum_code, code);
  r.base_note_number = static_cast<int16_t>(number);
  r.marker_number = static_cast<int16_t>(marker);
  r.log_index = log;
  r.note_offset = offset;
  return r;
}

// Only the sign of a comparison is tested, not its size.
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

struct CompareCase {
  NoteRecord a, b;
  int expected;  // sign of compare_notes(a, b)
  const char* why;
};

TEST(CompareNotes, OrdersByCodeNumberMarkerLogAndOffset) {
  // Log 0 is "A.LOG", log 1 "B.LOG", log 2 "A.LOG" again (the same log named twice).
  const std::vector<std::string> logs = {"A.LOG", "B.LOG", "A.LOG", "dir/very-long-name-of-a-log-file-1.LOG",
                                         "dir/very-long-name-of-a-log-file-2.LOG"};
  // Where one field is meant to decide, later ones often point the other way: "ABC" 9 comes before
  // "ABD" 1 though 9 > 1, and marker 5 in A.LOG before marker 3 in B.LOG though the greater log
  // name goes first.
  const std::vector<CompareCase> cases = {
      {record("ABC", 9, 9, 0, 0), record("ABD", 1, 1, 0, 0), -1, "forum code first"},
      {record("AB", 9, 9, 0, 0), record("ABC", 1, 1, 0, 0), -1, "a prefix comes first"},
      {record("\x83" "A", 1, 1, 0, 0), record("zz", 1, 1, 0, 0), 1, "bytes are unsigned"},
      {record("A", 2, 1, 0, 0), record("A", 10, 9, 0, 0), -1, "number ascending"},
      {record("A", -1, 1, 0, 0), record("A", 1, 1, 0, 0), -1, "numbers are signed"},
      {record("A", 1, 5, 0, 0), record("A", 1, 3, 1, 0), -1, "marker descending"},
      {record("A", 1, 3, 1, 0), record("A", 1, 3, 0, 0), -1, "log name descending"},
      {record("A", 1, 3, 4, 0), record("A", 1, 3, 3, 0), -1, "whole long names compared"},
      {record("A", 1, 3, 0, 500), record("A", 1, 3, 0, 20), -1, "the later capture first"},
      {record("A", 1, 3, 2, 500), record("A", 1, 3, 0, 20), -1, "same name counts as same log"},
      {record("A", 1, 3, 0, 5000000000ull), record("A", 1, 3, 0, 20), -1, "offsets past 4 GiB"},
      {record("A", 1, 3, 0, 20), record("A", 1, 3, 2, 20), 0, "only the very same note is equal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compare_notes(c.a, c.b, logs)), c.expected) << c.why;
    // Swapping the two notes must flip the sign, as a sort needs; 0 stays 0.
    EXPECT_EQ(sign(compare_notes(c.b, c.a, logs)), -c.expected) << c.why;
  }
}

// The sort follows compare_notes on records that tie at every step, at the
// ends of each field's range, with room for its keys and without.
TEST(SortNotes, FollowsCompareNotes) {
  OutputStream err(-1, StreamMode::text);
  NotepickRun run(err);
  run.log_names = {"B.LOG", "A.LOG", "B.LOG", "\x83.LOG", "A"};
  // "\x83" stands apart from "A" because A is a hex digit and would be read into the escape.
  const char* const codes[] = {"", "A", "AB", "ABC", "\x83" "A", "zz"};
  const int numbers[] = {-32768, -1, 0, 1, 32767};
  const uint64_t offsets[] = {0, 20, 5000000000ull, UINT64_MAX};
  std::mt19937 rng(7);
  auto pick = [&rng](const auto& from) { return from[rng() % std::size(from)]; };
  // The values allow 6 * 5 * 5 * 5 * 4 = 3000 different records, so 4000 draws must repeat some in
  // full.
  for (int i = 0; i < 4000; ++i) {
    run.records.push_back(record(pick(codes), pick(numbers), pick(numbers),
                                 static_cast<uint32_t>(rng() % run.log_names.size()), pick(offsets)));
  }
  for (bool keys : {true, false}) {
    NoteList notes = note_pointers(run);
    // Set after the list is built, so that the allocation that fails is one made by sort_notes.
    if (!keys) sys::inject_fault(sys::Call::allocation, 1, ENOMEM);
    sort_notes(run, notes);
    // Shows that the second pass did meet the failed allocation and was no mere repeat of the
    // first.
    EXPECT_EQ(sys::fault_fired(), !keys);
    sys::clear_fault();
    for (size_t i = 1; i < notes.size(); ++i) {
      ASSERT_LE(compare_notes(*notes[i - 1], *notes[i], run.log_names), 0) << i << (keys ? " by keys" : "");
    }
    // Order alone would not reveal a record lost or listed twice, so both lists are sorted by
    // address and compared.
    NoteList sorted = notes, all = note_pointers(run);
    std::sort(sorted.begin(), sorted.end());
    std::sort(all.begin(), all.end());
    EXPECT_TRUE(sorted == all) << "every record once";
  }
}

TEST(DropDuplicateNotes, KeepsTheFirstOfEachBaseNoteInSortedOrder) {
  OutputStream err(-1, StreamMode::text);
  NotepickRun run(err);
  run.log_names = {"A.LOG", "B.LOG"};
  run.records = {
      record("PCOM01", 12, 3, 0, 100),  // 0: loses to marker 5
      record("PCOM01", 12, 5, 1, 10),   // 1: kept
      record("PCOM01", 7, 1, 0, 300),   // 2: loses to B.LOG
      record("PCOM01", 7, 1, 1, 50),    // 3: kept
      record("SIG02", 12, 1, 0, 400),   // 4: same number, other forum: kept
      record("PCOM01", 12, 5, 1, 900),  // 5: a later capture in B.LOG: kept over 1
      record("PCOM0", 12, 1, 0, 0),     // 6: kept, sorts first
  };
  run.note_count = static_cast<int>(run.records.size());
  NoteList notes = note_pointers(run);
  sort_notes(run, notes);
  drop_duplicate_notes(notes);
  std::vector<size_t> kept;
  for (const NoteRecord* n : notes) {
    for (size_t i = 0; i < run.records.size(); ++i) {
      if (&run.records[i] == n) kept.push_back(i);
    }
  }
  // Sorted, the records stand 6, 3, 2, 5, 1, 0, 4. The first of each forum and number stays: 3
  // drops 2, and 5 drops 1 and 0.
  EXPECT_EQ(kept, (std::vector<size_t>{6, 3, 5, 4}));
}

}  // namespace
