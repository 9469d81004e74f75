/*
 * Hands argument strings to parse_option and checks two results together: the fields left in
 * LogcardOptions and the exact bytes report_option_note writes. parse_all applies the arguments in
 * order to one options object and collects the notes of the whole run, so an expected "" means
 * that no argument drew a note.
 */
#include "logcard/options.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logcard/logcard_report.h"
#include "test_support.h"

using namespace logcard;

using testing_support::TempDir;

namespace {

// Runs the option parser over `args` and returns what the run writes about
// them on the (text-mode) error stream.
std::string parse_all(LogcardOptions& o, const std::vector<std::string>& args) {
  TempDir dir;
  std::string path = dir.file("err");
  {
    // The inner block ends the stream's lifetime before read_file opens the same path.
    OutputStream err(::open(path.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    for (const auto& a : args) report_option_note(err, parse_option(o, a.c_str()), a.c_str(), print_usage);
  }
  return testing_support::read_file(path);
}

// The last literal is split before B because a hex escape takes in every hex digit that follows:
// "\x81B" would be one oversized escape, not two bytes.
std::string invalid(const std::string& text) {
  // "\r\n無効なオプション %s を無視します。\r\n"
  return "\r\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 " + text +
         " \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb7\x81" "B\r\n";
}

TEST(ParseOption, FlagsActOnTheirLetterAlone) {
  LogcardOptions o;
  EXPECT_EQ(parse_all(o, {"/Dxyz", "/I", "/M", "/N"}), "");
  EXPECT_TRUE(o.tab_removal && o.hyper_search && o.year_first_dates && o.subjectless);
  EXPECT_FALSE(o.handle_list || o.forum_list || o.card.width_flag);
}

TEST(ParseOption, ListNamesOfAnyLength) {
  LogcardOptions o;
  std::string long_name(300, 'h');
  EXPECT_EQ(parse_all(o, {"/Hfirst.txt", "/H" + long_name, "/B"}), "");
  EXPECT_TRUE(o.handle_list);
  EXPECT_EQ(o.handle_list_name, long_name);  // a later /H replaces the name
  EXPECT_TRUE(o.forum_list);
  EXPECT_EQ(o.forum_list_name, "");
}

TEST(ParseOption, KeywordsAndWidth) {
  LogcardOptions o;
  // The oversized keyword and width come first and leave no trace: slot 0 still gets K1.
  std::vector<std::string> args = {"/K" + std::string(79, 'k'), "/W" + std::string(77, '9'), "/W60"};
  for (int i = 1; i <= 12; ++i) args.push_back("/K" + std::to_string(i));
  EXPECT_EQ(parse_all(o, args), invalid(std::string(79, 'k')) + invalid(std::string(77, '9')));
  EXPECT_STREQ(o.card.width_line, "#W60\n");
  ASSERT_EQ(o.card.keyword_count, 10);  // the eleventh and twelfth go silently
  EXPECT_STREQ(o.card.keywords[0], "K1");
  EXPECT_STREQ(o.card.keywords[9], "K10");
}

// Letters are matched by case, so /k and /d are unknown although /K and /D exist.
TEST(ParseOption, UnknownOptionsShowTheTextAfterTheLetter) {
  LogcardOptions o;
  EXPECT_EQ(parse_all(o, {"/k", "/X12", "/", "/d"}), invalid("") + invalid("12") + invalid("") + invalid(""));
  EXPECT_FALSE(o.tab_removal);
}

TEST(ParseOption, QuestionMarkWritesTheUsage) {
  LogcardOptions o;
  EXPECT_EQ(parse_all(o, {"/?x"}), testing_support::read_file(FIXTURES_DIR "/logcard/usage.stderr"));
}

}  // namespace
