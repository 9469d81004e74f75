// --help and --version: anywhere on the command line, answered on the
// standard output stream and nothing else done; Shift JIS with CR LF unless
// that stream is a UTF-8 terminal.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "test_support.h"

using namespace testing_support;

namespace {

const std::string kFixtures = FIXTURES_DIR;

struct Tool {
  std::string program;
  std::string version_line;  // Shift JIS, CR LF
  int write_failed;          // the tool's status for an output it cannot write
};

const Tool kTools[] = {
    {LOGCARD_PATH, "logcard 1.3\x83\xc0 (bbs-log-tools " PACKAGE_VERSION ")\r\n", 2},
    {FORUMCARD_PATH, "forumcard 0.3 (bbs-log-tools " PACKAGE_VERSION ")\r\n", 2},
    {NOTEPICK_PATH, "notepick 0.1 (bbs-log-tools " PACKAGE_VERSION ")\r\n", 255},
};

// The usage text of a run with too few arguments, which --help gives on the
// standard output stream; logcard's with the options it leaves out.
std::string help_text(const std::string& program) {
  std::string usage = testing_support::run(program, {}).errors;
  if (program != LOGCARD_PATH) return usage;
  return usage + crlf("\t\t [/H]  \x81" "c  /H\x83n\x83\x93\x83h\x83\x8b\x88\xea\x97\x97\x83t\x83@\x83" "C\x83\x8b\n"
                      "\t\t [/B]  \x81" "c  /B\x89\xef\x8b" "c\x8e\xba\x88\xea\x97\x97\x83t\x83@\x83" "C\x83\x8b\n"
                      "\t\t [/?]  \x81" "c  \x82\xb1\x82\xcc\x90\xe0\x96\xbe\n");
}

TEST(HelpVersion, AnywhereOnTheCommandLineAndNothingElseDone) {
  TempDir dir;
  const std::string log = dir.file("a.log"), card = dir.file("a.card");
  for (const Tool& tool : kTools) {
    const std::string help = help_text(tool.program);
    ASSERT_NE(help.find("\r\n"), std::string::npos) << tool.program;
    const struct {
      std::vector<std::string> args;
      std::string output;
    } cases[] = {
        {{"--help"}, help},
        {{"--version"}, tool.version_line},
        {{log, card, "/I", "--help"}, help},
        {{log, "--help"}, help},  // not taken for the card file's name
        {{"--version", log, card}, tool.version_line},
        {{log, "--version", "--help", card}, tool.version_line},  // the first one decides
        {{"*.log", "--help", card}, help},                         // before any wildcard is expanded
    };
    for (const auto& c : cases) {
      write_file(log, read_file(kFixtures + "/logcard/session.log"));
      RunResult r = testing_support::run(tool.program, c.args, dir.path());
      SCOPED_TRACE(tool.program + " " + c.args.back());
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.output, c.output);
      EXPECT_EQ(r.errors, "");
      EXPECT_FALSE(file_exists(card));
      EXPECT_FALSE(file_exists(dir.file("--help")));
      EXPECT_EQ(read_file(log), read_file(kFixtures + "/logcard/session.log"));
    }
  }
}

TEST(HelpVersion, NearMissesAreFileNamesAndOptionsAsBefore) {
  TempDir dir;
  const std::string log = kFixtures + "/logcard/session.log";
  // "./--help" names a card file; "-help" and "--HELP" are just arguments.
  RunResult named = testing_support::run(LOGCARD_PATH, {log, "./--help"}, dir.path());
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(read_file(dir.file("--help")), read_file(kFixtures + "/logcard/session.card"));
  RunResult other = testing_support::run(LOGCARD_PATH, {log, "out.card", "--HELP", "-help", "--help=x"}, dir.path());
  EXPECT_EQ(other.status, 0);
  EXPECT_EQ(other.output, "");
  EXPECT_TRUE(file_exists(dir.file("out.card")));
}

TEST(HelpVersion, Utf8OnlyOnAUtf8TerminalShiftJisInAPipe) {
  if (testing_support::kWindows) POSIX_ONLY("pseudo-terminals");
  bool installed = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  std::setlocale(LC_CTYPE, "C");
  ASSERT_TRUE(installed) << "C.UTF-8 is not installed";
  for (const Tool& tool : kTools) {
    for (const char* arg : {"--help", "--version"}) {
      RunResult filed = testing_support::run(tool.program, {arg}, "", {"LC_ALL=C.UTF-8"});
      RunResult piped = testing_support::run_with_output_on(ErrorChannel::pipe, tool.program, {arg}, {"LC_ALL=C.UTF-8"});
      RunResult plain = testing_support::run_with_output_on(ErrorChannel::terminal, tool.program, {arg}, {"LC_ALL=C"});
      RunResult shown = testing_support::run_with_output_on(ErrorChannel::terminal, tool.program, {arg}, {"LC_ALL=C.UTF-8"});
      SCOPED_TRACE(tool.program + " " + arg);
      std::string utf8;
      ASSERT_TRUE(utf8_from_shift_jis(piped.output, utf8));
      EXPECT_EQ(piped.output, filed.output);  // Shift JIS with CR LF in a file or a pipe
      EXPECT_EQ(piped.status, 0);
      EXPECT_EQ(plain.output, piped.output);
      EXPECT_EQ(shown.output, utf8);
      EXPECT_EQ(shown.status, 0);
      EXPECT_EQ(shown.errors, "");
    }
  }
  RunResult version =
      testing_support::run_with_output_on(ErrorChannel::terminal, LOGCARD_PATH, {"--version"}, {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(version.output, "logcard 1.3\xCE\xB2 (bbs-log-tools " PACKAGE_VERSION ")\r\n");  // "β"
}

TEST(HelpVersion, AnAnswerThatCannotBeWrittenFailsTheRun) {
  if (testing_support::kWindows) POSIX_ONLY("/dev/full");
  for (const Tool& tool : kTools) {
    RunResult r = testing_support::run("/bin/sh", {"-c", "exec \"$0\" --help >/dev/full", tool.program});
    EXPECT_EQ(r.status, tool.write_failed) << tool.program;
    EXPECT_EQ(r.errors, "Can't write standard output: No space left on device\r\n") << tool.program;
  }
}

}  // namespace
