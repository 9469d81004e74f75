// The log generator: the same seed gives the same bytes, the logs are clean
// Shift JIS CR LF text holding every kind of line the tools look for, the
// length lines of base notes count their bodies exactly, and the notepick set
// shares the share of base notes it was asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

using namespace testing_support;

namespace {

// The run's status is checked with EXPECT because ASSERT returns without a value and so compiles
// only in void functions. After a failed run the caller still gets whatever was written to
// standard output.
std::string generate(const std::vector<std::string>& args) {
  RunResult r = run(GENLOG_PATH, args);
  EXPECT_EQ(r.status, 0) << r.errors;
  return r.output;
}

// The lines of a log, each with its line end.
std::vector<std::string_view> lines_of(std::string_view log) {
  // The views point into the caller's log, so its bytes must outlive the result. "a\nbc" gives
  // "a\n" and "bc": a last line without LF is kept, and an empty log gives no lines.
  std::vector<std::string_view> lines;
  while (!log.empty()) {
    size_t end = log.find('\n');
    end = end == std::string_view::npos ? log.size() : end + 1;
    lines.push_back(log.substr(0, end));
    log.remove_prefix(end);
  }
  return lines;
}

// The gap between the two ranges, 0xa1 to 0xdf, holds the one-byte katakana, which must not be
// taken as the first half of a pair.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }
// Trail bytes begin at 0x40, so one may look like an ASCII letter. Only a walk from the start of
// the line tells the two apart.
bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xfc && c != 0x7f; }

bool is_shift_jis(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    if (is_lead_byte(c)) {
      if (i + 1 >= line.size() || !is_trail_byte(static_cast<unsigned char>(line[i + 1]))) return false;
      // The trail byte is stepped over, since many trail bytes are lead bytes too: in 83 82 41 the
      // 82 would otherwise be paired with the letter after it.
      ++i;
    } else if (c == 0 || c == 0x1a || (c >= 0x80 && c < 0xa1) || c > 0xdf) {
      // Of the bytes from 0x80 up, only 0x80, 0xa0 and 0xfd to 0xff get here, as the branch above
      // has taken the lead bytes.
      return false;  // NUL, Ctrl-Z (ends a text-mode read) or no character at all
    }
  }
  return true;
}

// substr cuts at the end of the line, so a line shorter than the prefix compares unequal instead
// of throwing.
bool starts(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// A base note found in a log: where its Note line starts, the marker line and
// the note's bytes without the marker line.
struct FoundNote {
  // Both line views point into the log that was searched and are valid only as long as it is. The
  // content is a copy, being joined from two separate stretches.
  std::string_view note_line;
  std::string_view marker_line;
  std::string content;
};

// The escape sequences home the cursor and clear the screen; the last form also resets the text
// attributes first. The empty entry stands for a line without any.
constexpr std::string_view kScreenPrefixes[] = {"", "\x1b[;H\x1b[2J", "\x1b[m\x1b[;H\x1b[2J"};

// Finds every base note, checking that its length line's second field is the
// exact byte count of the body: after that many bytes come an empty line and a
// prompt that ends the message, and no line of the body ends it early.
std::vector<FoundNote> base_notes_checked(std::string_view log) {
  // Used both ways: no body line may begin with one of these, and the line after the body's empty
  // line must.
  static constexpr std::string_view kEnds[] = {
      "[R D Q I <CR> ?]", "[r d q i <CR> ?]", "<r>eply <d>elete", "<", "\x1b[m\r\n", "OPEN>", "Note "};
  std::vector<FoundNote> found;
  std::vector<std::string_view> lines = lines_of(log);
  size_t offset = 0;
  // The byte offset of each line. The head of a note is found by line index but its body is
  // measured in bytes, so one has to be turned into the other.
  std::vector<size_t> starts_at;
  for (std::string_view l : lines) {
    starts_at.push_back(offset);
    offset += l.size();
  }
  // The head takes four lines: Note, marker, Title and Size. Adding 3 to i, rather than
  // subtracting it from the size, keeps a log of fewer lines from wrapping around.
  for (size_t i = 0; i + 3 < lines.size(); ++i) {
    bool note = false;
    for (std::string_view prefix : kScreenPrefixes) {
      note = note || starts(lines[i], std::string(prefix) + "Note ");
    }
    if (!note || !starts(lines[i + 1], "[ BASENOTE ] ")) continue;
    EXPECT_TRUE(starts(lines[i + 2], "Title: ")) << lines[i + 2];
    std::string_view length_line = lines[i + 3];
    EXPECT_TRUE(starts(length_line, "Size ")) << length_line;
    // The number begins after the five bytes of "Size ", and strtoul stops at the first byte that
    // is no digit. The copy into a string supplies the NUL that a view lacks.
    size_t body_length = std::strtoul(std::string(length_line.substr(5)).c_str(), nullptr, 10);
    size_t body_start = starts_at[i + 3] + length_line.size();
    std::string_view body = log.substr(body_start, body_length);
    // substr shortens a body that would run past the end of the log, so a length that is too large
    // shows up here.
    EXPECT_EQ(body.size(), body_length);
    EXPECT_TRUE(body.empty() || body.substr(body.size() - 2) == "\r\n");
    for (std::string_view l : lines_of(body)) {
      for (std::string_view end : kEnds) EXPECT_FALSE(starts(l, end)) << "body line " << l;
    }
    std::vector<std::string_view> after = lines_of(log.substr(body_start + body_length));
    EXPECT_GE(after.size(), 2u);
    // EXPECT does not stop the function, so this keeps after[0] and after[1] within the vector.
    // The notes found so far are still returned.
    if (after.size() < 2) break;
    EXPECT_EQ(after[0], "\r\n");
    bool ended = false;
    for (std::string_view end : kEnds) ended = ended || starts(after[1], end);
    EXPECT_TRUE(ended) << "after the body: " << after[1];
    // The Note line is joined to everything from the Title line to the end of the body, which
    // leaves out the marker line between them. Copies that differ only in the marker therefore
    // compare equal.
    std::string content(lines[i]);
    content += log.substr(starts_at[i + 2], body_start + body_length - starts_at[i + 2]);
    found.push_back({lines[i], lines[i + 1], content});
  }
  return found;
}

// The space in front of the name keeps it from matching the tail of a longer one. For "base_notes"
// the digits begin 12 bytes after that space: 10 for the name and 2 for the space and "=".
unsigned long long summary_field(const std::string& errors, const std::string& name) {
  size_t at = errors.find(" " + name + "=");
  EXPECT_NE(at, std::string::npos) << errors;
  if (at == std::string::npos) return 0;
  return std::strtoull(errors.c_str() + at + name.size() + 2, nullptr, 10);
}

}  // namespace

TEST(Genlog, SameSeedGivesTheSameLogAndAnotherSeedAnother) {
  std::string log = generate({"--size", "512K", "--seed", "7"});
  // The size asked for is a minimum that the last piece of the log may pass; less than twice the
  // size is accepted.
  EXPECT_GE(log.size(), 512u * 1024);
  EXPECT_LT(log.size(), 1024u * 1024);
  EXPECT_EQ(log, generate({"--size", "512K", "--seed", "7"}));
  EXPECT_NE(log, generate({"--size", "512K", "--seed", "8"}));
}

TEST(Genlog, LogsAreShiftJisLinesEndingInCrLf) {
  for (const char* kind : {"mixed", "messages"}) {
    SCOPED_TRACE(kind);
    std::string log = generate({"--size", "2M", "--seed", "11", "--kind", kind});
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
    for (std::string_view l : lines_of(log)) {
      ASSERT_GE(l.size(), 2u);
      ASSERT_EQ(l.substr(l.size() - 2), "\r\n") << l;
      std::string_view text = l.substr(0, l.size() - 2);
      // is_shift_jis lets a CR through, so a stray one is looked for here. No trail byte has that
      // value, so the search cannot hit half a character.
      ASSERT_EQ(text.find('\r'), std::string_view::npos) << l;
      ASSERT_TRUE(is_shift_jis(text)) << l;
    }
  }
}

TEST(Genlog, MixedLogHoldsEveryKindOfLineTheToolsLookFor) {
  std::string log = generate({"--size", "2M", "--seed", "5"});
  std::vector<std::string_view> lines = lines_of(log);
  static const std::string_view kPrefixes[] = {
      "[ INDEX ] ", "\x1b[;H\x1b[2J[ INDEX ] ", "Note ", "\x1b[;H\x1b[2JNote ",
      "\x1b[m\x1b[;H\x1b[2JNote ", "[ BASENOTE ] ", "[ RES ", "Title: ", "Subject: Re: ",
      "Size ", "Sender : ", "Date   : ", "To     : ", "\x94\xad\x90M\x90l : ",  // 発信人 :
      "-more(", "OPEN>", "[R D Q I <CR> ?]", "[r d q i <CR> ?]",
      "<r>eply <d>elete <q>uit <i>ndex <CR>next <?>help\r\n", "<s>ave ", "\x1b[m\r\n",
      "-- SCAN COMPLETED --", "Number :", "new -n", "#", "\r\n"};
  for (std::string_view prefix : kPrefixes) {
    size_t count = 0;
    // The lines keep their ends, so the prefix "\r\n" counts empty lines only, and a prefix ending
    // in "\r\n" has to be the whole line.
    for (std::string_view l : lines) count += starts(l, prefix);
    EXPECT_GT(count, 0u) << "no line begins with " << prefix;
  }
  size_t long_lines = 0, replies_without_subject = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    // The length includes CR LF, so this counts lines with more than 255 bytes of text.
    long_lines += lines[i].size() > 257;
    // Size two lines below the marker leaves room for one line between them, where a reply with
    // both a title and a subject needs two.
    replies_without_subject += i + 2 < lines.size() && starts(lines[i], "[ RES ") && starts(lines[i + 2], "Size ");
  }
  EXPECT_GT(long_lines, 0u);
  EXPECT_GT(replies_without_subject, 0u);
}

TEST(Genlog, BaseNoteLengthLinesCountTheirBodiesExactly) {
  for (const char* kind : {"mixed", "messages"}) {
    SCOPED_TRACE(kind);
    RunResult r = run(GENLOG_PATH, {"--size", "2M", "--seed", "13", "--kind", kind});
    ASSERT_EQ(r.status, 0);
    std::vector<FoundNote> notes = base_notes_checked(r.output);
    EXPECT_GT(notes.size(), 100u);
    // Equality with the generator's own count shows that the search passed over no base note, so
    // each one's length was checked.
    EXPECT_EQ(notes.size(), summary_field(r.errors, "base_notes"));
  }
}

TEST(Genlog, TheFolderForTheLogsIsMadeWhenMissing) {
  TempDir dir;
  // Two levels are missing here, so making only the last folder would not be enough.
  const std::string out = dir.file("bench/logs");
  RunResult r = run(GENLOG_PATH, {"--notepick-logs", "2", "--size-each", "1K", "--out", out});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_GE(read_file(out + "/LOG002.LOG").size(), 1024u);
  // A plain file stands where a folder is needed. That failure gives status 1, while bad arguments
  // give 2.
  write_file(dir.file("plain"), "");
  RunResult blocked = run(GENLOG_PATH, {"--notepick-logs", "2", "--size-each", "1K", "--out", dir.file("plain/logs")});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_NE(blocked.errors.find("genlog: cannot make"), std::string::npos) << blocked.errors;
}

TEST(Genlog, NotepickLogsShareTheGivenShareOfTheirBaseNotes) {
  TempDir dir;
  RunResult r = run(GENLOG_PATH, {"--notepick-logs", "6", "--size-each", "256K", "--dup-share",
                                  "0.5", "--seed", "3", "--out", dir.path()});
  ASSERT_EQ(r.status, 0) << r.errors;
  struct Captures {
    // A set drops repeats and count does not, so a note that occurs twice in one log has a count
    // above the number of its logs.
    std::set<int> logs;
    std::set<std::string> contents, markers;
    int count = 0;
  };
  std::map<std::string, Captures> by_note;  // keyed by the Note line
  size_t total = 0;
  for (int log = 1; log <= 6; ++log) {
    char name[32];
    std::snprintf(name, sizeof name, "LOG%03d.LOG", log);
    std::string bytes = read_file(dir.file(name));
    ASSERT_GE(bytes.size(), 256u * 1024);
    for (const FoundNote& note : base_notes_checked(bytes)) {
      EXPECT_TRUE(starts(note.note_line, "Note ")) << "a screen control hides it from notepick";
      Captures& c = by_note[std::string(note.note_line)];
      c.logs.insert(log);
      c.contents.insert(note.content);
      c.markers.insert(std::string(note.marker_line));
      ++c.count;
      ++total;
    }
  }
  size_t shared = 0, varying_markers = 0;
  for (const auto& [line, c] : by_note) {
    EXPECT_EQ(c.contents.size(), 1u) << "copies of " << line << " differ beyond the marker";
    EXPECT_EQ(c.logs.size(), static_cast<size_t>(c.count)) << line << " twice in one log";
    shared += c.logs.size() > 1;
    varying_markers += c.markers.size() > 1;
  }
  EXPECT_EQ(total, summary_field(r.errors, "base_notes"));
  EXPECT_EQ(by_note.size(), summary_field(r.errors, "distinct"));
  EXPECT_EQ(shared, summary_field(r.errors, "shared"));
  // The last log starts no new shared note, so a few logs fall a little short.
  double share = static_cast<double>(shared) / by_note.size();
  // The share is taken over distinct notes, not over copies: a note held by four logs counts once
  // above and once below the line. The range is wide around the 0.5 asked for.
  EXPECT_GT(share, 0.3);
  EXPECT_LT(share, 0.6);
  // Over half of the shared notes must have copies with different marker lines, or the equal
  // contents above would prove little about ignoring the marker.
  EXPECT_GT(varying_markers, shared / 2);
}

TEST(Genlog, RefusesIncompleteOrBadArguments) {
  TempDir dir;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--size"},
      {"--size", "0"},
      {"--size", "12X"},
      {"--size", "-5"},
      {"--size", "1K", "--kind", "menus"},
      {"--size", "1K", "--colour", "red"},
      {"--notepick-logs", "3", "--size-each", "1K"},
      {"--notepick-logs", "3", "--out", dir.path()},
      {"--notepick-logs", "3", "--size-each", "1K", "--dup-share", "1.5", "--out", dir.path()},
  };
  for (const auto& args : cases) {
    RunResult r = run(GENLOG_PATH, args);
    EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
    EXPECT_NE(r.errors.find("usage: genlog"), std::string::npos);
    // Nothing may reach standard output, where a log is expected.
    EXPECT_TRUE(r.output.empty());
  }
}
