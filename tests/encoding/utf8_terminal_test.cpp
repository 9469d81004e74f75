// The three tools with their standard error stream on a terminal and on a
// pipe, under a UTF-8 locale and under "C": UTF-8 messages only on a UTF-8
// terminal, with the user's parts (file names, option text) as given, and
// today's Shift JIS bytes everywhere else.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const std::string kFixtures = FIXTURES_DIR;
const std::string kUtf8Locale = "LC_ALL=C.UTF-8";

bool utf8_locale_installed() {
  bool installed = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  std::setlocale(LC_CTYPE, "C");
  return installed;
}

// What a UTF-8 terminal shows for messages written in Shift JIS, where the
// `as_given` parts (each wherever it stands, as often as it stands there)
// were written unconverted.
std::string shown_on_terminal(const std::string& shift_jis, const std::vector<std::string>& as_given) {
  std::string shown;
  size_t at = 0;
  auto convert = [&](size_t end) {
    std::string utf8;
    EXPECT_TRUE(utf8_from_shift_jis(shift_jis.substr(at, end - at), utf8)) << shift_jis.substr(at, end - at);
    shown += utf8;
  };
  for (;;) {
    size_t found = std::string::npos;
    const std::string* part = nullptr;
    for (const std::string& p : as_given) {
      size_t f = shift_jis.find(p, at);
      if (f < found || (f == found && part && p.size() > part->size())) found = f, part = &p;
    }
    if (!part || found == std::string::npos) break;
    convert(found);
    shown += *part;
    at = found + part->size();
  }
  for (const std::string& p : as_given) EXPECT_NE(shift_jis.find(p), std::string::npos) << p;
  convert(shift_jis.size());
  return shown;
}

struct ToolRun {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::string> as_given;                       // the user's texts in the messages
  std::vector<std::pair<std::string, std::string>> files;  // put back before each run
  int status;
  std::string readable;  // a text the UTF-8 terminal must show
};

RunResult run_on(const ToolRun& t, ErrorChannel channel, const std::string& locale) {
  for (const auto& [name, bytes] : t.files) write_file(name, bytes);
  return testing_support::run_with_errors_on(channel, t.program, t.args, {locale});
}

TEST(Utf8Terminal, MessagesInUtf8OnlyOnAUtf8Terminal) {
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  ASSERT_TRUE(utf8_locale_installed()) << "C.UTF-8 is not installed";
  TempDir dir;
  const std::string travel = "\xE6\x97\x85\xE8\xA1\x8C";  // "旅行", typed at the terminal
  const std::string card = dir.file("out.card");
  const std::string log_a = dir.file(travel + "A.LOG"), log_b = dir.file("B.LOG"), notes = dir.file("notes.txt");
  const std::vector<std::pair<std::string, std::string>> logs{
      {log_a, read_file(kFixtures + "/notepick/A.LOG")}, {log_b, read_file(kFixtures + "/notepick/B.LOG")}, {notes, ""}};
  // Nine logs take the helpers' scan, whose progress lines are made in memory.
  std::vector<std::string> many_logs, many_names;
  std::vector<std::pair<std::string, std::string>> many_files{{notes, ""}};
  for (int i = 0; i < 9; ++i) {
    many_logs.push_back(dir.file(travel + std::to_string(i) + ".LOG"));
    many_files.emplace_back(many_logs.back(), read_file(kFixtures + "/notepick/A.LOG"));
  }
  many_names = many_logs;
  many_names.push_back(notes);
  const ToolRun runs[] = {
      {LOGCARD_PATH, {}, {}, {}, 255, "\xE4\xBD\xBF\xE7\x94\xA8\xE6\xB3\x95:"},  // the usage text, "使用法:"
      {LOGCARD_PATH,  // an invalid option with the text as typed, and the summary
       {kFixtures + "/logcard/session.log", card, "/X" + travel},
       {travel},
       {},
       0,
       "\xE5\x87\xA6\xE7\x90\x86\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x97\xE3\x81\x9F"},  // "処理しました"
      {LOGCARD_PATH, {dir.file("missing.log"), card}, {}, {}, 1, "Can't open input file: No such file or directory"},
      {FORUMCARD_PATH, {}, {}, {}, 255, "\xE4\xBD\xBF\xE7\x94\xA8\xE6\xB3\x95:"},
      {NOTEPICK_PATH, {log_a, log_b, notes}, {log_a, log_b, notes}, logs, 0,
       "\xE4\xBB\xB6\xE7\x99\xBA\xE8\xA6\x8B"},  // "件発見"
      {NOTEPICK_PATH, many_names, many_names, many_files, 0, "\xE4\xBB\xB6\xE7\x99\xBA\xE8\xA6\x8B"},
  };
  for (const ToolRun& t : runs) {
    RunResult piped = run_on(t, ErrorChannel::pipe, kUtf8Locale);
    RunResult plain = run_on(t, ErrorChannel::terminal, "LC_ALL=C");
    RunResult shown = run_on(t, ErrorChannel::terminal, kUtf8Locale);
    SCOPED_TRACE(t.program + " " + (t.args.empty() ? "" : t.args.back()));
    // Today's bytes at a terminal too, but for the progress, which a status
    // line shows there (see progress_test.cpp).
    if (t.status != 0) {
      EXPECT_EQ(plain.errors, piped.errors);
    }
    EXPECT_EQ(shown.errors, shown_on_terminal(plain.errors, t.as_given));
    EXPECT_NE(shown.errors.find(t.readable), std::string::npos) << shown.errors;
    EXPECT_NE(shown.errors.find("\r\n"), std::string::npos);  // line ends stay CR LF
    EXPECT_EQ(piped.status, t.status);
    EXPECT_EQ(shown.status, t.status);
  }
}

TEST(Utf8Terminal, TodaysBytesOnAPipeAndUnderC) {
  const std::string usage = read_file(kFixtures + "/logcard/usage.stderr");
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C", "LC_ALL=xx_YY.UTF-8"}) {
    RunResult piped = testing_support::run_with_errors_on(ErrorChannel::pipe, LOGCARD_PATH, {}, {locale});
    EXPECT_EQ(piped.errors, usage) << locale;
  }
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  // A locale that is not installed counts as no UTF-8 one, at a terminal too.
  RunResult missing = testing_support::run_with_errors_on(ErrorChannel::terminal, LOGCARD_PATH, {}, {"LC_ALL=xx_YY.UTF-8"});
  EXPECT_EQ(missing.errors, usage);
}

}  // namespace
