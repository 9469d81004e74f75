/*
 * Tests the wildcard matcher on single names, then the expansion of arguments against real
 * directories. Each argument is expanded on its own and its matches are sorted by bytes, while the
 * arguments keep their order. A pattern without a match stays as written; only a directory that
 * fails to be read makes the expansion fail.
 */
#include "notepick/wildcard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "common/sysio.h"
#include "test_support.h"

using namespace notepick;
using testing_support::kWindows;
using testing_support::TempDir;

namespace {

TEST(WildcardMatch, StarAnyRunQuestionOneByte) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // The pattern must cover the whole name, and brackets and backslashes stand for themselves. "["
  // and "{", like "@" and "`", differ by 0x20 just as the two cases of a letter do, so folding by
  // that bit alone would wrongly match them.
  const Case cases[] = {
      {"*", "A.LOG", true},         {"*.LOG", "A.LOG", true},     {"*.LOG", "A.LOG.BAK", false},
      {"*.LOG", ".LOG", true},      {"?.LOG", "AB.LOG", false},   {"??.LOG", "AB.LOG", true},
      {"A*B*C", "AxxBxxC", true},   {"A*B*C", "AxxCxxB", false},  {"*a*", "bab", true},
      {"*.log", "A.LOG", kWindows}, {"[AB].LOG", "A.LOG", false}, {"[AB].LOG", "[AB].LOG", true},
      {"\\*", "\\x", true},         {"?", "\x83", true},          {"**", "", true},
      {"?", "", false},             {"A*", "A", true},            {"*A", "BA", true},
      // Letter case counts, but not on Windows; and only ASCII letters fold there.
      {"a?c", "ABC", kWindows},     {"*Z", "xz", kWindows},       {"\x82\x60", "\x82\x81", false},
      {"[", "{", false},            {"@", "`", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

// For arguments that must expand without error; the failing cases call expand_arguments themselves
// to see the name it reports.
std::vector<std::string> expand(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  std::string failed;
  EXPECT_TRUE(expand_arguments(args, out, failed));
  return out;
}

TEST(ExpandArguments, ExpandsOnlyTheLastComponent) {
  if (kWindows) POSIX_ONLY("symbolic links, FIFOs or names that differ in letter case alone");
  TempDir dir;
  std::string d = dir.path() + "/";
  for (const char* name : {"B.LOG", "A.LOG", "a.LOG", ".H.LOG", "C.TXT"}) testing_support::write_file(d + name, "");
  ASSERT_EQ(::mkdir((d + "SUB.LOG").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("A.LOG", (d + "LINK.LOG").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (d + "DEAD.LOG").c_str()), 0);
  ASSERT_EQ(::mkfifo((d + "FIFO.LOG").c_str(), 0600), 0);

  // Links are followed: LINK.LOG counts as a file, while the dangling DEAD.LOG and the FIFO are
  // left out. "*" does not match the leading dot of .H.LOG. Capitals sort before small letters, so
  // a.LOG comes last.
  EXPECT_EQ(expand({d + "*.LOG", "OUT"}),
            (std::vector<std::string>{d + "A.LOG", d + "B.LOG", d + "LINK.LOG", d + "SUB.LOG", d + "a.LOG", "OUT"}));
  EXPECT_EQ(expand({d + "?.LOG", d + "C.*"}), (std::vector<std::string>{d + "A.LOG", d + "B.LOG", d + "a.LOG", d + "C.TXT"}));
  EXPECT_EQ(expand({d + "*.NONE", "x"}), (std::vector<std::string>{d + "*.NONE", "x"}));   // no match: as written
  EXPECT_EQ(expand({d + "S*/x.LOG"}), (std::vector<std::string>{d + "S*/x.LOG"}));         // wildcard in a directory
  // A directory that does not exist is no failure; the pattern merely matches nothing.
  EXPECT_EQ(expand({d + "nodir/*.LOG"}), (std::vector<std::string>{d + "nodir/*.LOG"}));
  EXPECT_EQ(expand({"plain", d + "A.LOG"}), (std::vector<std::string>{"plain", d + "A.LOG"}));

  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  // A pattern without a directory part gives bare names, with no "./" before them.
  EXPECT_EQ(expand({"*.TXT"}), (std::vector<std::string>{"C.TXT"}));
  // The working directory belongs to the whole process, so later tests need it put back.
  ASSERT_EQ(::chdir(cwd), 0);
}

// The names a pattern matches regardless of letter case on Windows are still
// sorted by their bytes; the directory part may use backslashes.
TEST(ExpandArguments, OnWindowsLetterCaseIsIgnoredAndTheOrderStaysByBytes) {
  if (!kWindows) GTEST_SKIP() << "POSIX names keep their letter case";
  TempDir dir;
  std::string d = dir.path() + "\\";
  for (const char* name : {"b.LOG", "C.log", "A.Log", "D.TXT"}) testing_support::write_file(d + name, "");
  // By bytes "C" (0x43) comes before "b" (0x62); an order that ignored case would put b.LOG
  // second.
  EXPECT_EQ(expand({d + "*.LOG"}), (std::vector<std::string>{d + "A.Log", d + "C.log", d + "b.LOG"}));
  // The result has the spelling found in the directory, not the pattern's.
  EXPECT_EQ(expand({d + "?.txt"}), (std::vector<std::string>{d + "D.TXT"}));
}

TEST(ExpandArguments, FailsWhenADirectoryCannotBeRead) {
  TempDir dir;
  testing_support::write_file(dir.file("A.LOG"), "");
  // Opening the directory, reading it and looking at an entry each fail in turn; what is reported
  // is the argument as written, not the entry.
  for (sys::Call call : {sys::Call::opendir, sys::Call::readdir, sys::Call::stat}) {
    sys::inject_fault(call, 1, EIO);
    std::vector<std::string> out;
    std::string failed;
    bool ok = expand_arguments({"x", dir.file("*.LOG")}, out, failed);
    sys::clear_fault();
    EXPECT_FALSE(ok);
    EXPECT_EQ(failed, dir.file("*.LOG"));
  }
}

}  // namespace
