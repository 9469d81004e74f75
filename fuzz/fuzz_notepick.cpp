// The notepick core over a few arbitrary logs: the scan of each, the sort, the
// removal of duplicates and the copy of the kept notes into a scratch file
// (the durable replacement of the output is left to the fault walk). Every
// record must be the one a byte-wise reference scan finds, and the copy must
// be, byte for byte, the notes that the reference keeps: one per forum code
// and base-note number, in sorted order, the one with the largest marker
// number winning, then the one of the log whose name sorts last, then the
// later one in its log; each note its four lines, its body bytes and two more
// lines as they stand at its offset, and CR LF when that does not end in LF;
// an output made so is no file that the check for an output refuses.
//
// Input: a byte whose low 2 bits give 1 to 4 log files and next 2 bits 1 to 4
// log arguments; a byte per argument choosing its file; then each file but the
// last as a 2-byte little-endian length and that many bytes; the last file is
// the rest.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "common/decimal.h"
#include "common/output_stream.h"
#include "fuzz_support.h"
#include "notepick/note_copier.h"
#include "notepick/note_duplicates.h"
#include "notepick/note_order.h"
#include "notepick/output_check.h"
#include "notepick/scan.h"
#include "reference_lines.h"

namespace {

using notepick::NoteRecord;

struct RefNote {
  uint64_t offset = 0;
  uint32_t log_index = 0;
  int16_t number = 0;
  int16_t marker = 0;
  uint16_t length = 0;
  std::string code;
};

// The line's blank-separated fields, looked at up to its first NUL byte.
std::vector<std::string> fields_of(const std::string& line) {
  std::string text = line.substr(0, std::strlen(line.c_str()));
  std::vector<std::string> fields;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
    size_t end = text.find(' ', pos);
    if (end == std::string::npos) end = text.size();
    fields.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return fields;
}

int16_t field_number(const std::vector<std::string>& fields, size_t i) {
  return i < fields.size() ? to_int16(fields[i].c_str()) : 0;
}

// The last field (the number field when it is the last), 81 bytes at most,
// without its first byte, cut at the first ")" after any leading ones.
std::string forum_code_of(const std::vector<std::string>& fields) {
  if (fields.size() < 2) return "";
  std::string last = fields.back().substr(0, 81);
  std::string code = last.substr(1);
  size_t lead = code.find_first_not_of(')');
  if (lead != std::string::npos) {
    size_t close = code.find(')', lead);
    if (close != std::string::npos) code.resize(close);
  }
  return code;
}

// Returns the state the machine ends in.
int reference_scan(std::string_view log, uint32_t log_index, std::vector<RefNote>& notes) {
  ReferenceReader reader(log, false);
  std::string line;
  uint64_t offset = 0;
  int state = 0;
  RefNote pending;
  while (reader.read_line(line)) {
    const char* text = line.c_str();
    // A line that is no marker line after a Note line is looked at again as
    // a Note line.
    if (state == 1 && std::strncmp(text, "[ BASENOTE", 10) != 0) state = 0;
    switch (state) {
      case 0:
        if (std::strncmp(text, "Note", 4) == 0) {
          std::vector<std::string> fields = fields_of(line);
          pending = RefNote{};
          pending.offset = offset;
          pending.number = field_number(fields, 1);
          pending.code = forum_code_of(fields);
          state = 1;
        }
        break;
      case 1:
        pending.marker = field_number(fields_of(line), 3);
        state = 2;
        break;
      case 2:
        state = 3;
        break;
      default:
        pending.length = static_cast<uint16_t>(field_number(fields_of(line), 1));
        pending.log_index = log_index;
        notes.push_back(pending);
        state = 0;
    }
    offset += line.size();
  }
  return state;
}

// The note's bytes as they stand at its offset, cut short where the log ends.
std::string copied_bytes(std::string_view log, const RefNote& note) {
  ReferenceReader reader(log.substr(note.offset), false);
  std::string bytes, line;
  for (int i = 0; i < 4; ++i) {
    if (!reader.read_line(line)) return bytes;
    bytes += line;
  }
  std::string body = reader.read_block(note.length);
  bytes += body;
  if (body.size() < note.length) return bytes;
  for (int i = 0; i < 2; ++i) {
    if (!reader.read_line(line)) return bytes;
    bytes += line;
  }
  return bytes;
}

// The note as it is written: its bytes, and CR LF after them when they do
// not end in a line feed.
std::string note_bytes(std::string_view log, const RefNote& note) {
  std::string bytes = copied_bytes(log, note);
  if (bytes.empty() || bytes.back() != '\n') bytes += "\r\n";
  return bytes;
}

// Whether `a` should be kept rather than `b` of the same base note.
bool wins_over(const RefNote& a, const RefNote& b, const std::vector<std::string>& names) {
  if (a.marker != b.marker) return a.marker > b.marker;
  const std::string& name_a = names[a.log_index];
  const std::string& name_b = names[b.log_index];
  if (name_a != name_b) return name_a > name_b;
  return a.offset > b.offset;
}

bool same_record(const NoteRecord& r, const RefNote& n) {
  return r.note_offset == n.offset && r.log_index == n.log_index && r.base_note_number == n.number &&
         r.marker_number == n.marker && r.body_length == n.length && n.code == r.forum_code;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  uint8_t counts = in.byte();
  size_t file_count = (counts & 3) + 1;
  size_t arg_count = ((counts >> 2) & 3) + 1;
  std::vector<size_t> chosen;
  for (size_t i = 0; i < arg_count; ++i) chosen.push_back(in.byte() % file_count);
  std::vector<std::string> contents, paths;
  for (size_t i = 0; i < file_count; ++i) {
    size_t length = in.left();
    if (i + 1 < file_count) length = in.byte() | static_cast<size_t>(in.byte()) << 8;
    contents.emplace_back(in.bytes(length));
    std::string name = "log" + std::to_string(i);
    paths.push_back(scratch_file(name.c_str()));
    write_file(paths.back(), contents.back());
  }
  const std::string out_path = scratch_file("out");

  std::vector<RefNote> expected_records;
  std::vector<std::string> arg_names;
  {
    OutputStream err(error_sink(), StreamMode::text, OutputStream::kBlockSize, false);
    notepick::NotepickRun run(err);
    for (size_t i = 0; i < arg_count; ++i) {
      FUZZ_CHECK(notepick::scan_log_file(run, paths[chosen[i]].c_str(), SkipPolicy::plain_lines) == notepick::ScanResult::scanned);
      reference_scan(contents[chosen[i]], static_cast<uint32_t>(i), expected_records);
    }
    arg_names = run.log_names;
    FUZZ_CHECK(arg_names.size() == arg_count);
    FUZZ_CHECK(run.records.size() == expected_records.size());
    FUZZ_CHECK(run.note_count == static_cast<int>(expected_records.size()));
    for (size_t i = 0; i < expected_records.size(); ++i) FUZZ_CHECK(same_record(run.records[i], expected_records[i]));

    notepick::NoteList notes = notepick::note_pointers(run);
    notepick::sort_notes(run, notes);
    notepick::drop_duplicate_notes(notes);
    int fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FUZZ_CHECK(fd >= 0);
    OutputStream out(fd, StreamMode::binary);
    FUZZ_CHECK(notepick::write_notes(run, notes, out).result == notepick::WriteResult::written);
    FUZZ_CHECK(out.close() == 0);
  }

  // Forum code (unsigned bytes), then base-note number: the winner of each.
  std::map<std::pair<std::string, int>, const RefNote*> kept;
  for (const RefNote& note : expected_records) {
    const RefNote*& best = kept[{note.code, note.number}];
    if (!best || wins_over(note, *best, arg_names)) best = &note;
  }
  std::string expected;
  // Read again, the output gives every note as long as no copy ends inside
  // the head of a note (its last lines a Note line and a marker line): then
  // the note after it would be taken for the rest of that head.
  bool heads_closed = true;
  for (const auto& [key, note] : kept) {
    std::string copy = note_bytes(contents[chosen[note->log_index]], *note);
    std::vector<RefNote> inside;
    if (reference_scan(copy, 0, inside) >= 2) heads_closed = false;
    expected += copy;
  }

  std::string bytes;
  FUZZ_CHECK(read_file(out_path, bytes));
  FUZZ_CHECK(bytes == expected);
  // So it is no file that an output must not replace.
  if (heads_closed) {
    FUZZ_CHECK(notepick::check_output({paths[0], out_path}) == notepick::OutputCheck::may_be_replaced);
  }
  for (size_t i = 0; i < file_count; ++i) FUZZ_CHECK(read_file(paths[i], bytes) && bytes == contents[i]);
  FUZZ_CHECK(list_dir(scratch_dir()).size() == file_count + 1);
  for (const std::string& path : paths) unlink(path.c_str());
  unlink(out_path.c_str());
  return 0;
}
