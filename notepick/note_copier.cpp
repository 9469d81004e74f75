#include "notepick/note_copier.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/files.h"
#include "common/line.h"
#include "common/sysio.h"
#include "notepick/log_copies.h"

namespace notepick {

namespace {

// A note is its four header lines, its body and two more lines.
constexpr int kHeaderLines = 4;
constexpr int kTrailerLines = 2;

// The logs kept open while notes are copied: notes in sorted order come from
// log after log, and opening a log for each note would cost more than
// copying it.
constexpr size_t kOpenLogs = 32;

// A note's bytes as its log holds them: one read of as much as the note can
// take (its head, its body and two lines of at most kLineMax bytes) instead
// of a full block per note, handed out as the binary line read would hand them
// out. Fewer bytes than that mean the log ends there.
class NoteBytes {
 public:
  static constexpr size_t kMaxExtent = (kHeaderLines + kTrailerLines) * kLineMax + UINT16_MAX;

  // False when the log could not be read. Positioned reads, so that a note
  // takes one call rather than a seek and a read.
  bool read(int fd, uint64_t offset, size_t extent) {
    at_ = size_ = 0;
    while (size_ < extent) {
      ssize_t n = sys::pread(fd, bytes_.get() + size_, extent - size_, static_cast<sys::Offset>(offset + size_));
      if (n < 0) return false;
      if (n == 0) break;
      size_ += static_cast<size_t>(n);
    }
    return true;
  }

  // The next piece: up to and with an LF within kLineMax bytes, else
  // kLineMax bytes, else what is left. Empty at the end.
  std::string_view next_piece() {
    size_t left = size_ - at_;
    size_t window = left < kLineMax ? left : kLineMax;
    const char* start = bytes_.get() + at_;
    const void* lf = std::memchr(start, '\n', window);
    size_t take = lf ? static_cast<const char*>(lf) - start + 1 : window;
    at_ += take;
    return {start, take};
  }

  // Up to `count` more bytes, fewer at the end.
  std::string_view next_bytes(size_t count) {
    size_t take = std::min(count, size_ - at_);
    const char* start = bytes_.get() + at_;
    at_ += take;
    return {start, take};
  }

 private:
  std::unique_ptr<char[]> bytes_{new char[kMaxExtent]};
  size_t size_ = 0;
  size_t at_ = 0;
};

// Copies notes out of their logs, keeping recently used logs open.
class NoteCopier {
 public:
  NoteCopier(const NotepickRun& run, OutputStream& out) : run_(run), out_(out) {}
  ~NoteCopier() {
    for (const OpenLog& log : open_) sys::close(log.fd);
  }

  WriteResult copy_note(const NoteRecord& note) {
    int fd = -1;
    if (WriteResult opened = log_fd(note.log_index, fd); opened != WriteResult::written) return opened;
    // The head as the scan read it; the trailing lines' lengths are not known.
    size_t extent = std::min(note.head_length + note.body_length + kTrailerLines * kLineMax, NoteBytes::kMaxExtent);
    uint64_t seen_end = run_.logs_seen[note.log_index].end;
    if (note.note_offset + extent > seen_end) extent = static_cast<size_t>(seen_end - note.note_offset);
    if (!note_.read(fd, note.note_offset, extent)) return WriteResult::failed;
    // At the end of the log the note is simply cut short there.
    last_byte_ = '\n';
    if (!copy_head(note)) return WriteResult::changed;
    copy_body(note.body_length) && copy_lines(kTrailerLines);
    // A note that ends inside a line (the log's end, a line read cut at its
    // limit) is ended, or the next note would stick to its last line and go
    // unseen when the output is read again.
    if (last_byte_ != '\n') out_.write("\r\n", 2);
    return out_.failed() ? WriteResult::failed : WriteResult::written;
  }

 private:
  struct OpenLog {
    uint32_t index;
    int fd;
  };

  // The log's descriptor in `fd`, opened when it is not open yet (then the
  // log used longest ago is closed if the room is full). A log opened again
  // must be the file the scan read, with at least the bytes it read.
  WriteResult log_fd(uint32_t index, int& fd) {
    const LogSeen& seen = run_.logs_seen[index];
    if (seen.copied) {
      fd = run_.copies->fd();
      return WriteResult::written;
    }
    for (size_t i = 0; i < open_.size(); ++i) {
      if (open_[i].index != index) continue;
      OpenLog hit = open_[i];
      open_.erase(open_.begin() + i);
      open_.push_back(hit);
      fd = hit.fd;
      return WriteResult::written;
    }
    if (open_.size() == kOpenLogs) {
      sys::close(open_.front().fd);
      open_.erase(open_.begin());
    }
    const std::string& name = run_.log_names[index];
    fd = open_for_reading(name.c_str());
    if (fd < 0) return WriteResult::cannot_open;
    sys::Stat st;
    WriteResult opened = WriteResult::written;
    if (sys::fstat(fd, &st) != 0) {
      opened = WriteResult::cannot_open;
    } else if (!st.regular() || st.device != seen.device || st.index != seen.index || st.size < seen.end) {
      opened = WriteResult::changed;
    }
    if (opened != WriteResult::written) {
      sys::close(fd);
      return opened;
    }
    open_.push_back({index, fd});
    return WriteResult::written;
  }

  // Copies the note's head, which must be the one the scan read at its
  // offset: as long, its Note line and marker line with the same digest. The
  // copy of a changed head is thrown away with the run.
  bool copy_head(const NoteRecord& note) {
    HeadDigest digest;
    size_t length = 0;
    for (int i = 0; i < kHeaderLines; ++i) {
      std::string_view piece = note_.next_piece();
      if (piece.empty()) return false;
      if (i < 2) digest.add(piece.data(), piece.size());
      length += piece.size();
      out_.write(piece);
      last_byte_ = piece.back();
    }
    return length == note.head_length && digest.value() == note.head_digest;
  }

  // False when the log gave out before all lines came. Lines are written
  // whole, NUL bytes included.
  bool copy_lines(int count) {
    for (int i = 0; i < count; ++i) {
      std::string_view piece = note_.next_piece();
      if (piece.empty()) return false;
      out_.write(piece);
      last_byte_ = piece.back();
    }
    return true;
  }

  bool copy_body(size_t length) {
    std::string_view body = note_.next_bytes(length);
    out_.write(body);
    if (!body.empty()) last_byte_ = body.back();
    return body.size() == length;
  }

  const NotepickRun& run_;
  OutputStream& out_;
  std::vector<OpenLog> open_;
  NoteBytes note_;
  char last_byte_ = '\n';  // of the note being copied
};

}  // namespace

WriteOutcome write_notes(const NotepickRun& run, const NoteList& notes, OutputStream& out) {
  auto copier = std::make_unique<NoteCopier>(run, out);
  for (const NoteRecord* note : notes) {
    WriteResult result = copier->copy_note(*note);
    if (result != WriteResult::written) return {result, note->log_index};
  }
  return {out.flush() ? WriteResult::written : WriteResult::failed, 0};
}

}  // namespace notepick
