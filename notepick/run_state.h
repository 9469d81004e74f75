// What one run of notepick keeps: the note records the scan makes and the
// names of the logs they point into.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A digest of a note's Note line and marker line, the lines that say which
// note it is, each as the line machine looks at it (up to its first NUL
// byte). Kept with the note, it lets the copy tell that the log still holds
// that note at its offset; taken eight bytes a step, so that it costs little
// beside the line read.
class HeadDigest {
 public:
  void start() { state_ = kSeed; }
  // A piece of the line read, which may hold a NUL byte.
  void add(const char* bytes, size_t count) {
    const void* nul = std::memchr(bytes, '\0', count);
    add_text(bytes, nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : count);
  }
  // A line that ends at its first NUL byte.
  void add(const char* line) { add_text(line, std::strlen(line)); }
  uint16_t value() const { return static_cast<uint16_t>((state_ ^ (state_ >> 29)) >> 48); }

 private:
  static constexpr uint64_t kSeed = 0x9E3779B97F4A7C15u;
  static constexpr uint64_t kMultiplier = 0xBF58476D1CE4E5B9u;

  void add_text(const char* bytes, size_t count) {
    uint64_t h = (state_ ^ count) * kMultiplier;
    for (; count >= 8; count -= 8, bytes += 8) {
      uint64_t w;
      std::memcpy(&w, bytes, 8);
      h = (h ^ w) * kMultiplier;
    }
    uint64_t tail = 0;
    for (size_t i = 0; i < count; ++i) tail |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    state_ = (h ^ tail) * kMultiplier;
  }

  uint64_t state_ = kSeed;
};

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
  uint16_t head_digest = 0;  // HeadDigest of its Note line and marker line as read
};
static_assert(sizeof(NoteRecord) <= 104, "a note record stays small");

// What the scan saw of a log, so that the copy takes the notes from those
// very bytes.
struct LogSeen {
  // The file's identity, which the log's name must still lead to.
  uint64_t device = 0;
  uint64_t index = 0;
  uint64_t end = 0;     // the offset after the last byte the scan read
  bool copied = false;  // no regular file: read from the run's LogCopies, its offsets counted there
};

class LogCopies;

// The scan's working fields: the note being recognised, the digest of its
// lines so far and where the line now being read began.
struct ScanFields {
  uint64_t line_offset = 0;
  NoteRecord pending;
  HeadDigest head;  // of the pending note's lines so far
};

// How a scan shows its progress: a line per log with a mark per note, a
// status line rewritten in place (at a terminal), or not at all (a helper
// thread's scan, whose status the run's thread shows).
enum class ProgressForm { marks, status_line, none };

struct NotepickRun {
  explicit NotepickRun(OutputStream& error_stream) : err(error_stream) {}

  OutputStream& err;
  ProgressForm progress = ProgressForm::marks;
  std::vector<std::string> log_names;  // each log argument once, as given
  std::vector<LogSeen> logs_seen;      // one for each of log_names
  // Where the logs that are no regular files go; none in a helper's run,
  // which scans regular files alone.
  LogCopies* copies = nullptr;
  std::deque<NoteRecord> records;      // a deque grows without moving or doubling
  int note_count = 0;                  // running total over all logs scanned
  ScanFields scan;
};

}  // namespace notepick
