// What one run of notepick keeps: the note records the scan makes and the
// names of the logs they point into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/output_stream.h"

namespace notepick {

// A forum code is kept to 81 bytes: far more than any forum code of the BBS
// takes, and little enough for a record to stay small (below). A longer last
// field of a Note line is cut there before it is cleaned, and notes are
// sorted and thinned out by the code as cut.
inline constexpr size_t kForumCodeMax = 81;

// Where one base note stands and what it is sorted by; the text stays in the log.
// Kept small: a run may hold a million of them.
struct NoteRecord {
  uint64_t note_offset = 0;  // first byte of the Note line; logs may pass 2 GiB
  uint32_t log_index = 0;    // into NotepickRun::log_names
  int16_t base_note_number = 0;
  int16_t marker_number = 0;
  uint16_t body_length = 0;  // bytes of body after the length line
  uint16_t head_length = 0;  // bytes from the Note line's start to the length line's end, as read
  char forum_code[kForumCodeMax + 1] = {};
};
static_assert(sizeof(NoteRecord) <= 104, "a note record stays small");

// The scan's working fields: the note being recognised and where the line now
// being read began.
struct ScanFields {
  uint64_t line_offset = 0;
  NoteRecord pending;
};

struct NotepickRun {
  explicit NotepickRun(OutputStream& error_stream) : err(error_stream) {}

  OutputStream& err;
  std::vector<std::string> log_names;  // each log argument once, as given
  std::deque<NoteRecord> records;      // a deque grows without moving or doubling
  int note_count = 0;                  // running total over all logs scanned
  ScanFields scan;
};

}  // namespace notepick
