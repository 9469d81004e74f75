#include "sort.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "files.h"
#include "input_stream.h"
#include "messages.h"
#include "sysio.h"

namespace notepick {

namespace {

// A note is its four header lines, its body and two more lines.
constexpr int kHeaderLines = 4;
constexpr int kTrailerLines = 2;
// Bodies are moved in pieces of this size, whatever their length.
constexpr size_t kBodyPiece = 16 * 1024;

template <typename T>
int descending(T a, T b) {
  return a > b ? -1 : a < b ? 1 : 0;
}

bool same_base_note(const NoteRecord* a, const NoteRecord* b) {
  return a->base_note_number == b->base_note_number &&
         std::strcmp(a->forum_code, b->forum_code) == 0;
}

// Copies notes out of their logs, keeping the log of the last note open, since
// notes of one log often follow each other.
class NoteCopier {
 public:
  NoteCopier(const NotepickRun& run, OutputStream& out) : run_(run), out_(out) {}

  WriteResult copy_note(const NoteRecord& note) {
    if (!open_log(note.log_index)) return WriteResult::cannot_open;
    if (!log_->seek(note.note_offset)) return WriteResult::failed;
    // At the end of the log the note is simply cut short there.
    bool whole = copy_lines(kHeaderLines) && copy_body(note.body_length) && copy_lines(kTrailerLines);
    if (!whole && log_->failed()) return WriteResult::failed;
    return out_.failed() ? WriteResult::failed : WriteResult::written;
  }

 private:
  bool open_log(uint32_t index) {
    if (log_ && index == log_index_) return true;
    log_.reset();
    const std::string& name = run_.log_names[index];
    int fd = open_for_reading(name.c_str());
    if (fd < 0) {
      run_.err.format(kCannotOpen, name.c_str());
      run_.err.flush();
      return false;
    }
    log_ = std::make_unique<InputStream>(fd, StreamMode::binary);
    log_index_ = index;
    return true;
  }

  // False when the log gave out (end or failure) before all lines came.
  // Lines are written whole, NUL bytes included.
  bool copy_lines(int count) {
    for (int i = 0; i < count; ++i) {
      if (!log_->read_line(line_)) return false;
      out_.write(line_.text, line_.length);
    }
    return true;
  }

  bool copy_body(size_t length) {
    while (length > 0) {
      size_t want = std::min(length, piece_.size());
      size_t got = log_->read_block(piece_.data(), want);
      out_.write(piece_.data(), got);
      if (got < want) return false;
      length -= got;
    }
    return true;
  }

  const NotepickRun& run_;
  OutputStream& out_;
  std::unique_ptr<InputStream> log_;
  uint32_t log_index_ = 0;
  LineBuffer line_;
  std::array<char, kBodyPiece> piece_;
};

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

void drop_duplicate_notes(NoteList& notes) {
  notes.erase(std::unique(notes.begin(), notes.end(), same_base_note), notes.end());
}

WriteResult write_notes(const NotepickRun& run, const NoteList& notes, OutputStream& out) {
  auto copier = std::make_unique<NoteCopier>(run, out);
  for (const NoteRecord* note : notes) {
    WriteResult result = copier->copy_note(*note);
    if (result != WriteResult::written) return result;
  }
  return out.flush() ? WriteResult::written : WriteResult::failed;
}

}  // namespace notepick
