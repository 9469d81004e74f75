#include "notepick/output_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "common/input_stream.h"
#include "common/line.h"
#include "common/output_stream.h"
#include "common/sysio.h"
#include "notepick/run_state.h"
#include "notepick/scan.h"

namespace notepick {

namespace {

// Where a note found in the output begins, and its body's length.
struct NotePlace {
  uint64_t offset;
  uint16_t body_length;
};

enum class Verdict { notes_only, foreign, unreadable };

// True when some log names the regular file `output` stands for. A log whose
// stat fails is taken for another file: in doubt the output is looked at.
bool is_among_logs(const std::vector<std::string>& names, const sys::Stat& output) {
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    sys::Stat st;
    if (sys::stat(names[i].c_str(), &st) == 0 && sys::same_file(st, output)) {
      return true;
    }
  }
  return false;
}

// The notes the line machine finds, as the scan of a log finds them but
// without a word; false when a read failed.
bool find_notes(int fd, std::vector<NotePlace>& places) {
  InputStream in(fd, StreamMode::binary, 0);
  ScanFields fields;
  LineBuffer line;
  NoteState state = NoteState::before_note;
  for (;;) {
    if (state == NoteState::before_note) in.take_plain_lines(note_line_leads());
    fields.line_offset = in.tell();
    if (!in.read_line(line)) break;
    if (advance_note_state(state, line.text, fields) == NoteEvent::note_complete) {
      places.push_back({fields.pending.note_offset, fields.pending.body_length});
    }
  }
  return !in.failed();
}

// The file's bytes by positioned reads, a block at a time: the notes are
// visited in order, and a note's extent begins at or after the last one's.
class FileWindow {
 public:
  static constexpr size_t kBlock = 1 << 20;

  FileWindow(int fd, uint64_t size) : fd_(fd), size_(size), bytes_(new char[kBlock]) {}

  // Up to `want` (at most kBlock) bytes from `at`: all of them, or what is
  // left before the end. Fewer only when a read failed or the file shrank:
  // then failed() tells.
  std::string_view view(uint64_t at, size_t want) {
    if (at >= size_) return {};
    want = static_cast<size_t>(std::min<uint64_t>(want, size_ - at));
    if (at < base_ || at + want > base_ + length_) fill(at);
    size_t have = at >= base_ && at < base_ + length_ ? static_cast<size_t>(base_ + length_ - at) : 0;
    if (have < want) failed_ = true;
    return {bytes_.get() + (at - base_), std::min(have, want)};
  }
  uint64_t size() const { return size_; }
  bool failed() const { return failed_; }

 private:
  void fill(uint64_t at) {
    base_ = at;
    length_ = 0;
    while (length_ < kBlock) {
      ssize_t n = sys::pread(fd_, bytes_.get() + length_, kBlock - length_, static_cast<sys::Offset>(at + length_));
      if (n <= 0) break;
      length_ += static_cast<size_t>(n);
    }
  }

  int fd_;
  uint64_t size_;
  std::unique_ptr<char[]> bytes_;
  uint64_t base_ = 0;
  size_t length_ = 0;
  bool failed_ = false;
};

// Where the copy of the note at `place` would end: its four lines and two
// more, each a piece of the line read, and its body between, all cut short
// where the file ends.
uint64_t extent_end(FileWindow& file, const NotePlace& place) {
  uint64_t at = place.offset;
  auto take_piece = [&] {
    std::string_view bytes = file.view(at, kLineMax);
    if (bytes.empty()) return false;
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    at += lf ? static_cast<const char*>(lf) - bytes.data() + 1 : bytes.size();
    return true;
  };
  for (int i = 0; i < 4; ++i) {
    if (!take_piece()) return at;
  }
  uint64_t body_end = at + place.body_length;
  if (body_end > file.size()) return file.size();
  at = body_end;
  for (int i = 0; i < 2; ++i) {
    if (!take_piece()) return at;
  }
  return at;
}

// Whether the bytes from `from` to `to` are only line ends.
bool only_line_ends(FileWindow& file, uint64_t from, uint64_t to) {
  while (from < to) {
    std::string_view bytes = file.view(from, static_cast<size_t>(std::min<uint64_t>(to - from, 64 * 1024)));
    if (bytes.empty()) return true;  // a read failed: told by failed()
    for (char c : bytes) {
      if (c != '\r' && c != '\n') return false;
    }
    from += bytes.size();
  }
  return true;
}

Verdict check_bytes(int fd, uint64_t size) {
  std::vector<NotePlace> places;
  if (!find_notes(fd, places)) return Verdict::unreadable;
  FileWindow file(fd, size);
  uint64_t covered = 0;
  for (const NotePlace& place : places) {
    if (place.offset > covered && !only_line_ends(file, covered, place.offset)) {
      return file.failed() ? Verdict::unreadable : Verdict::foreign;
    }
    covered = std::max(covered, extent_end(file, place));
  }
  bool line_ends = only_line_ends(file, covered, size);
  if (file.failed()) return Verdict::unreadable;
  return line_ends ? Verdict::notes_only : Verdict::foreign;
}

}  // namespace

OutputCheck check_output(const std::vector<std::string>& names) {
  const std::string& output = names.back();
  sys::Stat st;
  if (sys::stat(output.c_str(), &st) != 0 || !st.regular() || st.size == 0) {
    return OutputCheck::may_be_replaced;
  }
  if (is_among_logs(names, st)) return OutputCheck::may_be_replaced;
  int fd = sys::open(output.c_str(), O_RDONLY);
  if (fd < 0) return OutputCheck::may_be_replaced;
  Verdict verdict = Verdict::unreadable;
  try {
    if (sys::fstat(fd, &st) == 0 && st.regular()) verdict = check_bytes(fd, st.size);
  } catch (const std::bad_alloc&) {
    // left to the steps that need the memory too
  }
  sys::close(fd);
  return verdict == Verdict::foreign ? OutputCheck::not_base_note_file : OutputCheck::may_be_replaced;
}

bool is_existing_output(const std::string& log, const std::string& output) {
  sys::Stat a, b;
  return sys::stat(log.c_str(), &a) == 0 && sys::stat(output.c_str(), &b) == 0 && a.regular() && sys::same_file(a, b);
}

}  // namespace notepick
