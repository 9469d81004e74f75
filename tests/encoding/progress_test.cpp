// The progress of logcard and notepick: at a terminal one status line
// rewritten in place, in the messages' encoding; on a pipe or in a file the
// marks as they always were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const std::string kFixtures = FIXTURES_DIR;
// "\r処理中 メッセージ ", " 個  メール ", " 個"
const std::string kStatusHead = "\r\x8f\x88\x97\x9d\x92\x86 \x83\x81\x83" "b\x83Z\x81[\x83W ";
const std::string kStatusMails = " \x8c\xc2  \x83\x81\x81[\x83\x8b ";
const std::string kPiece = " \x8c\xc2";
const std::string kFound = " \x8c\x8f\x94\xad\x8c\xa9\x1b[K\r\n";  // " 件発見", erase to the line's end

RunResult on_terminal(const std::string& program, const std::vector<std::string>& args,
                      const std::string& locale = "LC_ALL=C") {
  return testing_support::run_with_errors_on(ErrorChannel::terminal, program, args, {locale});
}

std::string status_line(int messages, int mails, int percent) {
  return kStatusHead + std::to_string(messages) + kStatusMails + std::to_string(mails) + kPiece + "  " +
         std::to_string(percent) + "%";
}

// The status lines of logcard's messages, checked in form: counts and share
// never go back. Returns the last, and takes them out of `messages`.
struct Status {
  int messages = 0, mails = 0, percent = 0, lines = 0;
};
Status take_status_lines(std::string& messages) {
  Status last;
  for (size_t at; (at = messages.find(kStatusHead)) != std::string::npos;) {
    Status s;
    char* end = nullptr;
    const char* p = messages.c_str() + at + kStatusHead.size();
    s.messages = static_cast<int>(std::strtol(p, &end, 10));
    EXPECT_EQ(std::string(end, kStatusMails.size()), kStatusMails);
    s.mails = static_cast<int>(std::strtol(end + kStatusMails.size(), &end, 10));
    EXPECT_EQ(std::string(end, kPiece.size() + 2), kPiece + "  ");
    s.percent = static_cast<int>(std::strtol(end + kPiece.size() + 2, &end, 10));
    EXPECT_EQ(*end, '%');
    EXPECT_GE(s.messages, last.messages);
    EXPECT_GE(s.mails, last.mails);
    EXPECT_GE(s.percent, last.percent);
    EXPECT_LE(s.percent, 100);
    s.lines = last.lines + 1;
    last = s;
    messages.erase(at, static_cast<size_t>(end + 1 - messages.c_str()) - at);
  }
  return last;
}

int count_of(const std::string& text, char c) { return static_cast<int>(std::count(text.begin(), text.end(), c)); }

TEST(Progress, LogcardShowsOneStatusLineAtATerminal) {
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  TempDir dir;
  const std::string card = dir.file("out.card");
  const std::string piped = read_file(kFixtures + "/logcard/session.stderr");
  // The marks' line gives way to the status line; the summaries end it.
  size_t marks = piped.find("\r\n") + 2, summaries = piped.find("\r\n", marks);
  const std::string mark_text = piped.substr(marks, summaries - marks);
  RunResult r = on_terminal(LOGCARD_PATH, {kFixtures + "/logcard/session.log", card});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, piped.substr(0, marks) + status_line(count_of(mark_text, '>'), count_of(mark_text, '+'), 100) +
                          piped.substr(summaries));
  EXPECT_EQ(read_file(card), read_file(kFixtures + "/logcard/session.card"));

  // Nothing converted: no status line at all.
  r = on_terminal(LOGCARD_PATH, {kFixtures + "/logcard/nothing.log", card});
  EXPECT_EQ(r.errors, read_file(kFixtures + "/logcard/banner.stderr"));

  // In the messages' encoding at a UTF-8 terminal.
  r = on_terminal(LOGCARD_PATH, {kFixtures + "/logcard/session.log", card}, "LC_ALL=C.UTF-8");
  std::string utf8;
  ASSERT_TRUE(utf8_from_shift_jis(status_line(count_of(mark_text, '>'), count_of(mark_text, '+'), 100), utf8));
  EXPECT_NE(r.errors.find(utf8 + "\r\n"), std::string::npos) << r.errors;
}

// A log of several stretches, read by the helpers and, as UTF-8, by the loop
// alone: the line is rewritten as the log is read, at most once per 64 KiB.
TEST(Progress, LogcardRewritesTheLineAsALongLogIsRead) {
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  TempDir dir;
  const std::string session = read_file(kFixtures + "/logcard/session.log");
  std::string log;
  while (log.size() < 3 * 1024 * 1024) log += session;
  std::string utf8;
  ASSERT_TRUE(utf8_from_shift_jis(log, utf8));
  for (const std::string& bytes : {log, utf8}) {
    write_file(dir.file("long.log"), bytes);
    RunResult piped = testing_support::run(LOGCARD_PATH, {dir.file("long.log"), dir.file("piped.card")});
    RunResult r = on_terminal(LOGCARD_PATH, {dir.file("long.log"), dir.file("out.card")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dir.file("out.card")), read_file(dir.file("piped.card")));
    std::string messages = r.errors;
    Status last = take_status_lines(messages);
    EXPECT_EQ(last.percent, 100);
    EXPECT_LE(last.lines, static_cast<int>(bytes.size() / 65536) + 2);
    // What is left is the run's messages without the marks.
    std::string expected = piped.errors;
    size_t from = expected.find_first_of("><+"), marks = expected.find_first_not_of("><+", from);
    const std::string mark_text = expected.substr(from, marks - from);
    EXPECT_EQ(last.messages, count_of(mark_text, '>'));
    EXPECT_EQ(last.mails, count_of(mark_text, '+'));
    EXPECT_EQ(messages, expected.erase(from, marks - from));
  }
}

TEST(Progress, NotepickShowsAStatusLinePerLogAtATerminal) {
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  TempDir dir;
  const std::string a = dir.file("A.LOG"), b = dir.file("B.LOG"), out = dir.file("out.txt");
  write_file(a, read_file(kFixtures + "/notepick/A.LOG"));
  write_file(b, read_file(kFixtures + "/notepick/B.LOG"));
  RunResult piped = testing_support::run_with_errors_on(ErrorChannel::pipe, NOTEPICK_PATH, {a, b, out}, {"LC_ALL=C"});
  std::remove(out.c_str());
  RunResult r = on_terminal(NOTEPICK_PATH, {a, b, out});
  EXPECT_EQ(r.status, 0);
  // Each log's line as it ends: its name and the running total, the rest erased.
  std::string expected = piped.errors;
  for (const std::string& log : {a, b}) {
    size_t from = expected.find(log + " "), end = expected.find("\r\n", from);
    std::string line = expected.substr(from, end + 2 - from);
    size_t count_at = line.find_last_of('>') + 2;
    std::string count = line.substr(count_at, line.find(' ', count_at) - count_at);
    expected.replace(from, end + 2 - from, "\r" + log + " " + count + kFound);
  }
  // The line while a log is scanned, with the share read, may come first.
  std::string shown = r.errors;
  for (const std::string& log : {a, b}) {
    const std::string scanning = "\r" + log + " ";
    for (size_t at = shown.find(scanning); at != std::string::npos; at = shown.find(scanning, at + 1)) {
      size_t share = shown.find(" \x8c\x8f ", at);  // " 件 "
      size_t end = shown.find('%', at);
      if (share != std::string::npos && end != std::string::npos && share < shown.find('\r', at + 1)) {
        shown.erase(at, end + 1 - at);
      }
    }
  }
  EXPECT_EQ(shown, expected);

  // A long log: the status line while it is scanned, with the share read.
  std::string long_log;
  while (long_log.size() < 2 * 1024 * 1024) long_log += read_file(kFixtures + "/notepick/A.LOG");
  write_file(a, long_log);
  r = on_terminal(NOTEPICK_PATH, {a, out});
  EXPECT_EQ(r.status, 0);
  const std::string scanning = "\r" + a + " ";
  size_t first = r.errors.find(scanning), last = r.errors.rfind(scanning);
  ASSERT_NE(first, last) << r.errors;
  EXPECT_EQ(r.errors.find('>'), std::string::npos);
  EXPECT_NE(r.errors.find(" \x8c\x8f ", first), std::string::npos);  // " 件 " and the share
  EXPECT_NE(r.errors.find("%\r", first), std::string::npos);
  EXPECT_NE(r.errors.find(kFound, last), std::string::npos) << r.errors;
}

// Nine logs take the helpers' scan: each log's line as it is done.
TEST(Progress, NotepickWithHelpersShowsEachLogsLineAsItIsDone) {
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  TempDir dir;
  std::vector<std::string> args;
  for (int i = 0; i < 9; ++i) {
    args.push_back(dir.file("L" + std::to_string(i) + ".LOG"));
    write_file(args.back(), read_file(kFixtures + "/notepick/A.LOG"));
  }
  args.push_back(dir.file("out.txt"));
  RunResult r = on_terminal(NOTEPICK_PATH, args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors.find('>'), std::string::npos);
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    EXPECT_NE(r.errors.find("\r" + args[i] + " " + std::to_string(3 * (i + 1)) + kFound), std::string::npos)
        << r.errors;
  }
}

}  // namespace
