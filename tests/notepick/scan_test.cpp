#include "notepick/scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/sysio.h"
#include "note_logs.h"
#include "test_support.h"

using namespace notepick;
using testing_support::TempDir;

namespace {

// Error-stream bytes land in a file so that tests can see them.
struct CapturedErrors {
  // The order of these members matters: path is made from dir and stream opens path. Destruction
  // runs the other way, so the stream goes before its directory.
  TempDir dir;
  std::string path = dir.file("err");
  OutputStream stream{::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text};
  std::string text() {
    // Without the flush, bytes still held by the stream would be missing from the file read back.
    stream.flush();
    return testing_support::read_file(path);
  }
};

struct NoteLineCase {
  std::string line;
  int number;
  std::string code;
};

// Blanks separate the fields. The code is the last field without its first byte, ended by a ")"
// that follows some other byte. In "Note 7 (A) \r\n" the last field is "\r\n", so dropping one
// byte leaves "\n". 70000 wraps to 70000 - 65536 = 4464.
TEST(SplitNoteLine, TakesTheSecondFieldAndCleansTheLastOne) {
  const std::vector<NoteLineCase> cases = {
      {"Note 0012  93/12/05 22:10  (PCOM01)\r\n", 12, "PCOM01"},
      {"  Note 12 (ABC)\r\n", 12, "ABC"},
      {"Note 7 (ABC\r\n", 7, "ABC\r\n"},        // no ")": the line end stays
      {"Note 7 (A)B)\r\n", 7, "A"},
      {"Note 7 ())X)\r\n", 7, "))X"},           // leading ")" bytes stay
      {"Note 7 (A) \r\n", 7, "\n"},             // a trailing blank makes "\r\n" the last field
      {"Note 0012\r\n", 12, "012\r\n"},         // the second field is also the last
      {"Note\r\n", 0, ""},                      // a single field: no number, no code
      {"Note", 0, ""},
      {"Note -3 (A)\r\n", -3, "A"},
      {"Note 70000 (A)\r\n", 4464, "A"},        // 16 bits, wrapping
      {"Note \t12 (A)\r\n", 12, "A"},            // a TAB belongs to the field and is skipped
      {"Note \v12 (A)\r\n", 0, "A"},             // VT is not skipped
      {"Note\t12\t(A)\r\n", 0, ""},             // TABs do not separate fields
      {"Note 1 (" + std::string(100, 'X') + ")\r\n", 1, std::string(80, 'X')},  // cut to 81, then "(" off
      {"Note 1 (\x83\x70\x83\x5c)\r\n", 1, "\x83\x70\x83\x5c"},
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    NoteRecord pending;
    // A value that no case expects, so a splitter that leaves the number untouched fails even
    // where 0 is right.
    pending.base_note_number = 99;
    split_note_line(line.data(), pending);
    EXPECT_EQ(pending.base_note_number, c.number) << c.line;
    EXPECT_EQ(std::string(pending.forum_code), c.code) << c.line;
  }
}

// The marker's number is its fourth blank-separated field, after "[", "BASENOTE" and "]", and a
// run of blanks separates like a single one. Digits are read up to the first other byte, so "12x"
// gives 12, and a missing field gives 0.
TEST(SplitMarkerAndLengthLines, ReadTheirNumberField) {
  const std::vector<std::pair<std::string, int>> markers = {
      {"[ BASENOTE ] 0003\r\n", 3}, {"[ BASENOTE ] -0002\r\n", -2}, {"[ BASENOTE ]\r\n", 0},
      {"[ BASENOTE ]  12x\r\n", 12}, {"[  BASENOTE  ]   5", 5},
  };
  for (const auto& [text, number] : markers) {
    std::string line = text;
    NoteRecord pending;
    pending.marker_number = 99;
    split_marker_line(line.data(), pending);
    EXPECT_EQ(pending.marker_number, number) << text;
  }
  // The length is the second field. As a signed 16-bit value 40000 would come out as -25536;
  // unsigned it stays 40000, and -1 becomes 65535.
  const std::vector<std::pair<std::string, int>> lengths = {
      {"Size 345 bytes Date: Sun 12/05/93 From: PXA01234 (h)\r\n", 345},
      {"Size 40000 bytes\r\n", 40000},  // a byte count: read in 16 bits, used unsigned
      {"Size -1\r\n", 65535},
      {"Size\r\n", 0},
      {"Size 0 bytes\r\n", 0},
  };
  for (const auto& [text, length] : lengths) {
    std::string line = text;
    NoteRecord pending;
    pending.body_length = 99;
    split_length_line(line.data(), pending);
    EXPECT_EQ(pending.body_length, length) << text;
  }
}

// Feeds lines to the machine; returns one result digit per line (1: a note
// completed) and adds a progress mark to `marks` for each marker line seen.
std::string feed(const std::vector<std::string>& lines, NoteState& state, ScanFields& fields, std::string& marks) {
  std::string results;
  uint64_t offset = 0;
  for (const std::string& text : lines) {
    std::string line = text;
    fields.line_offset = offset;
    NoteEvent event = advance_note_state(state, line.data(), fields);
    results += event == NoteEvent::note_complete ? '1' : '0';
    if (event == NoteEvent::marker_seen) marks += '>';
    offset += text.size();
  }
  return results;
}

// A '1' in results stands at the line that completes a note; marks is what the error stream must
// hold after all the lines.
struct MachineCase {
  std::vector<std::string> lines;
  std::string results;
  std::string marks;
};

TEST(AdvanceNoteState, RecognisesANoteByItsFirstFourLines) {
  const std::string note = "Note 1 (A)\r\n", marker = "[ BASENOTE ] 2\r\n";
  const std::vector<MachineCase> cases = {
      {{note, marker, "Title\r\n", "Size 3\r\n"}, "0001", ">"},
      {{note, "Title\r\n", marker}, "000", ""},                          // no marker: start again
      {{note, note, marker, "t\r\n", "s\r\n"}, "00001", ">"},            // the second Note line is tried again
      {{note, "x\r\n", marker, "t\r\n", "s\r\n"}, "00000", ""},
      {{note, "x\r\n", note, marker, "t\r\n", "s\r\n"}, "000001", ">"},
      {{"Notes 1 (A)\r\n", marker, note, "s\r\n"}, "0001", ">"},         // any line after the marker counts
      {{note, marker}, "00", ">"},                                       // a mark even when the note is cut off
      {{"note 1 (A)\r\n", marker}, "00", ""},
      {{" Note 1 (A)\r\n", marker}, "00", ""},
      {{note, "[BASENOTE] 2\r\n"}, "00", ""},
      {{note, " [ BASENOTE ] 2\r\n"}, "00", ""},
      {{std::string("No\0te 1\r\n", 9), marker}, "00", ""},              // looked at up to the NUL
      {{note, std::string("[ BASE\0NOTE ] 2\r\n", 17)}, "00", ""},
  };
  for (const auto& c : cases) {
    std::string marks;
    NoteState state = NoteState::before_note;
    ScanFields fields;
    EXPECT_EQ(feed(c.lines, state, fields, marks), c.results) << c.lines.size() << " " << c.lines[0];
    EXPECT_EQ(marks, c.marks);
  }
}

TEST(AdvanceNoteState, FillsThePendingNoteAndResetsAStrayState) {
  std::string marks;
  NoteState state = NoteState::before_note;
  ScanFields fields;
  std::vector<std::string> lines = {"junk\r\n", "Note 0012 x (PCOM01)\r\n", "[ BASENOTE ] 0003\r\n",
                                    "Title: t\r\n", "Size 345 bytes\r\n"};
  EXPECT_EQ(feed(lines, state, fields, marks), "00001");
  EXPECT_EQ(state, NoteState::before_note);
  EXPECT_EQ(fields.pending.note_offset, 6u);
  EXPECT_EQ(fields.pending.base_note_number, 12);
  EXPECT_EQ(fields.pending.marker_number, 3);
  EXPECT_EQ(fields.pending.body_length, 345);
  EXPECT_STREQ(fields.pending.forum_code, "PCOM01");

  state = static_cast<NoteState>(7);
  std::string line = "Note 1 (A)\r\n";
  EXPECT_EQ(advance_note_state(state, line.data(), fields), NoteEvent::none);
  EXPECT_EQ(state, NoteState::before_note);
}

TEST(ScanLogFile, RecordsEveryNoteWithItsExactOffset) {
  TempDir dir;
  std::string junk = "menu\r\n" + std::string(300, 'x') + "\r\n";  // one line, two reads
  std::string first = notepick_test::note_text(12, "PCOM01", 3, "body\r\n");
  std::string second = notepick_test::note_text(5, "ABC", 1, "");
  testing_support::write_file(dir.file("A.LOG"), junk + first + second + "Note 9 (Z)\r\n[ BASENOTE ] 1\r\n");
  CapturedErrors err;
  NotepickRun run(err.stream);
  run.note_count = 4;  // a running total from earlier logs
  std::string name = dir.file("A.LOG");
  ASSERT_EQ(scan_log_file(run, name.c_str(), SkipPolicy::plain_lines), ScanResult::scanned);
  ASSERT_EQ(run.records.size(), 2u);
  EXPECT_EQ(run.note_count, 6);
  EXPECT_EQ(run.records[0].note_offset, junk.size());
  EXPECT_EQ(run.records[1].note_offset, junk.size() + first.size());
  EXPECT_STREQ(run.records[1].forum_code, "ABC");
  EXPECT_EQ(run.log_names.at(run.records[1].log_index), name);
  EXPECT_EQ(err.text(), name + " >>> 6 \x8c\x8f\x94\xad\x8c\xa9\r\n");
}

TEST(ScanLogFile, PassesOverWhatCannotBeOpenedAndStopsOnAReadError) {
  TempDir dir;
  std::string log = dir.file("A.LOG");
  testing_support::write_file(log, notepick_test::note_text(1, "A", 1, ""));
  for (std::string name : {dir.path(), dir.file("missing")}) {
    CapturedErrors err;
    NotepickRun run(err.stream);
    EXPECT_EQ(scan_log_file(run, name.c_str(), SkipPolicy::plain_lines), ScanResult::cannot_open);
    EXPECT_EQ(err.text(), "");
  }
  CapturedErrors err;
  NotepickRun run(err.stream);
  sys::inject_fault(sys::Call::read, 1, EIO);
  EXPECT_EQ(scan_log_file(run, log.c_str(), SkipPolicy::plain_lines), ScanResult::cannot_read);
  sys::clear_fault();
  EXPECT_EQ(err.text(), log + " ");

  CapturedErrors err2;
  NotepickRun run2(err2.stream);
  sys::inject_fault(sys::Call::allocation, 2, ENOMEM);  // the first record, after the log's buffer
  EXPECT_EQ(scan_log_file(run2, log.c_str(), SkipPolicy::plain_lines), ScanResult::no_memory);
  sys::clear_fault();
  EXPECT_EQ(err2.text(), log + " >");
}

}  // namespace
