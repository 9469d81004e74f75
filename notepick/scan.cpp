#include "notepick/scan.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "common/decimal.h"
#include "common/forum_code.h"
#include "common/files.h"
#include "common/input_stream.h"
#include "common/log_head.h"
#include "common/utf8_log.h"
#include "common/next_token.h"
#include "common/sysio.h"
#include "notepick/log_copies.h"
#include "notepick/messages.h"

namespace notepick {

namespace {

// Fields are separated by blanks only: TAB, CR and LF belong to the fields.
constexpr DelimiterSet kBlank(" ");
constexpr char kNotePrefix[] = "Note";
constexpr char kMarkerPrefix[] = "[ BASENOTE";

bool starts_with(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// Skips `count` fields and returns the next one (nullptr when missing).
char* field_after(TokenCursor& cursor, int count) {
  for (int i = 0; i < count; ++i) {
    if (!next_token(cursor, kBlank)) return nullptr;
  }
  return next_token(cursor, kBlank);
}

// The forum code of the last field, cut to the code's room first; the line
// end, which the field keeps, stays in a code that no ")" ends.
void store_forum_code(const char* field, char* code) {
  size_t n = std::strlen(field);
  std::string_view cut = forum_code_in(field, n < kForumCodeMax ? n : kForumCodeMax, false);
  std::memcpy(code, cut.data(), cut.size());
  code[cut.size()] = '\0';
}

// The log's bytes for the scan, and what the copy must find again. A regular
// file is read where it is; any other is read once into the run's copies,
// since it could not be read again for the copy. A log that cannot be opened,
// or one that is a directory (whose opening succeeds on POSIX, though no line
// can be read from it), is passed over.
ScanResult open_log(NotepickRun& run, const char* name, LogSeen& seen, std::unique_ptr<InputStream>& log) {
  int fd = open_for_reading(name);
  if (fd < 0) return ScanResult::cannot_open;
  sys::Stat st;
  if (sys::fstat(fd, &st) != 0 || st.directory()) {
    sys::close(fd);
    return ScanResult::cannot_open;
  }
  if (st.regular()) {
    seen.device = st.device;
    seen.index = st.index;
    log = std::make_unique<InputStream>(fd, StreamMode::binary);
    return ScanResult::scanned;
  }
  uint64_t start = 0, end = 0;
  bool taken = run.copies && run.copies->take(fd, start, end);
  sys::close(fd);
  if (!taken) return ScanResult::cannot_read;
  seen.copied = true;
  log = std::make_unique<InputStream>(run.copies->fd(), StreamMode::binary, start, end);
  return ScanResult::scanned;
}

bool record_pending_note(NotepickRun& run) {
  try {
    sys::check_allocation();
    run.records.push_back(run.scan.pending);
  } catch (const std::bad_alloc&) {
    return false;
  }
  run.records.back().log_index = static_cast<uint32_t>(run.log_names.size() - 1);
  ++run.note_count;
  return true;
}

}  // namespace

const LineStarts& note_line_leads() {
  static const LineStarts leads{std::string_view("\0", 1), kNotePrefix};
  return leads;
}

void split_note_line(char* line, NoteRecord& pending) {
  TokenCursor cursor(line);
  char* number = field_after(cursor, 1);
  pending.base_note_number = to_int16(number);
  const char* last = number;
  while (char* field = next_token(cursor, kBlank)) last = field;
  store_forum_code(or_empty(last), pending.forum_code);
}

void split_marker_line(char* line, NoteRecord& pending) {
  TokenCursor cursor(line);
  pending.marker_number = to_int16(field_after(cursor, 3));
}

void split_length_line(char* line, NoteRecord& pending) {
  TokenCursor cursor(line);
  pending.body_length = static_cast<uint16_t>(to_int16(field_after(cursor, 1)));
}

NoteEvent advance_note_state(NoteState& state, char* line, ScanFields& fields) {
  switch (state) {
    case NoteState::before_note:
      if (starts_with(line, kNotePrefix)) {
        fields.head.start();
        fields.head.add(line);
        split_note_line(line, fields.pending);
        fields.pending.note_offset = fields.line_offset;
        state = NoteState::after_note_line;
      }
      return NoteEvent::none;
    case NoteState::after_note_line:
      if (starts_with(line, kMarkerPrefix)) {
        fields.head.add(line);
        fields.pending.head_digest = fields.head.value();
        split_marker_line(line, fields.pending);
        state = NoteState::after_marker_line;
        return NoteEvent::marker_seen;
      }
      // A line that is no marker line may be the Note line of the next note:
      // after a lone Note line (a note's last trailing line, in an output
      // read again) the note that follows must not go unseen.
      state = NoteState::before_note;
      return advance_note_state(state, line, fields);
    case NoteState::after_marker_line:
      state = NoteState::after_title_line;
      return NoteEvent::none;
    case NoteState::after_title_line:
      split_length_line(line, fields.pending);
      state = NoteState::before_note;
      return NoteEvent::note_complete;
  }
  state = NoteState::before_note;  // a state from nowhere starts again
  return NoteEvent::none;
}

NotepickOutcome scan_outcome(ScanResult result, const std::string& name) {
  switch (result) {
    case ScanResult::scanned:
      return {};
    case ScanResult::cannot_open:
      return {NotepickEnd::cannot_open_log, name};
    case ScanResult::cannot_read:
      return {NotepickEnd::cannot_read_log, name};
    case ScanResult::no_memory:
      return {NotepickEnd::not_enough_memory, {}};
  }
  return {NotepickEnd::cannot_read_log, name};
}

ScanResult scan_log_file(NotepickRun& run, const char* name, SkipPolicy skip) {
  ScanResult result = scan_log_notes(run, name, skip);
  if (result == ScanResult::scanned) report_found_count(run, name);
  return result;
}

ScanResult scan_log_notes(NotepickRun& run, const char* name, SkipPolicy skip) {
  LogSeen seen;
  std::unique_ptr<InputStream> stream;
  if (ScanResult opened = open_log(run, name, seen, stream); opened != ScanResult::scanned) return opened;
  InputStream& log = *stream;
  run.log_names.emplace_back(name);
  run.logs_seen.push_back(seen);
  if (log_looks_like_utf8(log)) run.err.format(kUtf8LogNotRead, name);
  ScanStatus status(run, name, seen.copied ? -1 : log.fd());  // a share only of a regular file
  if (run.progress == ProgressForm::status_line) log.tell_reads_to(status);
  report_scan_start(run, name);
  NoteState state = NoteState::before_note;
  LineBuffer line;
  for (;;) {
    // Between notes only a Note line matters.
    if (state == NoteState::before_note) skip_lines(log, note_line_leads(), skip);
    run.scan.line_offset = log.tell();
    if (!log.read_line(line)) break;
    NoteEvent event = advance_note_state(state, line.text, run.scan);
    if (event == NoteEvent::marker_seen) report_note_mark(run);
    if (event != NoteEvent::note_complete) continue;
    run.scan.pending.head_length = static_cast<uint16_t>(log.tell() - run.scan.pending.note_offset);
    if (!record_pending_note(run)) return ScanResult::no_memory;
  }
  if (log.failed()) {
    // Going on would leave this log's later notes out of an output that may be
    // this very log.
    return ScanResult::cannot_read;
  }
  run.logs_seen.back().end = log.tell();
  return ScanResult::scanned;
}

}  // namespace notepick
