// Text that reaches the tools in UTF-8: /K and /W typed at a UTF-8 terminal,
// lists an editor saved in UTF-8, and logs someone converted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_encoding.h"
#include "test_support.h"

using testing_support::read_file;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

const std::string kFixtures = FIXTURES_DIR;
const std::string kTravelUtf8 = "\xE6\x97\x85\xE8\xA1\x8C", kTravelSjis = "\x97\xB7\x8D\x73";  // "旅行"
const std::string kEmoji = "\xF0\x9F\x98\x80";
// "\r\n無効なオプション " and " を無視します。\r\n" in Shift JIS.
const std::string kInvalidHead = "\r\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 ";
const std::string kInvalidTail = " \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb7\x81" "B\r\n";

std::string utf8_of(const std::string& shift_jis) {
  std::string utf8;
  EXPECT_TRUE(utf8_from_shift_jis(shift_jis, utf8));
  return utf8;
}

std::string warning_for(const std::string& name) {
  return "Warning: " + name + " looks like UTF-8; the tools read Shift JIS logs (iconv -f UTF-8 -t CP932 converts one)\r\n";
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Utf8Input, TypedKeywordsAndWidthFollowTheLocale) {
  TempDir dir;
  const std::string card = dir.file("out.card");
  const struct {
    const char* program;
    std::string log, invalid_text;  // the invalid-option message shows the text after the letter
  } tools[] = {
      {LOGCARD_PATH, kFixtures + "/logcard/session.log", kEmoji},
      {FORUMCARD_PATH, kFixtures + "/forumcard/index.log", kEmoji},
  };
  for (const auto& tool : tools) {
    std::vector<std::string> args{tool.log, card, "/K" + kTravelUtf8, "/K" + kEmoji, "/W" + kTravelUtf8};
    std::string keywords = "#K" + kTravelSjis + "\r\n";
#ifndef _WIN32
    // Shift JIS bytes passed by a script. A Windows command line is Unicode
    // text: such bytes cannot reach a program there.
    args.push_back("/K" + kTravelSjis);
    keywords += "#K" + kTravelSjis + "\r\n";
#endif
    RunResult utf8 = testing_support::run(tool.program, args, "", {"LC_ALL=C.UTF-8"});
    std::string cards = read_file(card);
    EXPECT_EQ(utf8.status, 0) << tool.program;
    EXPECT_TRUE(holds(cards, keywords)) << tool.program;  // typed (and scripted)
    EXPECT_TRUE(holds(cards, "#W" + kTravelSjis + "\r\n")) << tool.program;
    EXPECT_FALSE(holds(cards, kEmoji)) << tool.program;
    EXPECT_TRUE(holds(utf8.errors, kInvalidHead + tool.invalid_text + kInvalidTail)) << utf8.errors;

#ifndef _WIN32  // there the code page (UTF-8, by the tools' manifest) decides, never LC_ALL
    RunResult c = testing_support::run(tool.program, args, "", {"LC_ALL=C"});
    cards = read_file(card);
    EXPECT_TRUE(holds(cards, "#K" + kTravelUtf8 + "\r\n#K" + kEmoji + "\r\n#K" + kTravelSjis + "\r\n")) << tool.program;
    EXPECT_TRUE(holds(cards, "#W" + kTravelUtf8 + "\r\n")) << tool.program;
    EXPECT_FALSE(holds(c.errors, kInvalidHead)) << c.errors;
#endif
  }
}

TEST(Utf8Input, AHandleListSavedInUtf8GivesTheSameCards) {
  TempDir dir;
  const std::string card = dir.file("out.card"), handles = dir.file("handles.txt");
  const std::string handle_bytes = read_file(kFixtures + "/logcard/handles.txt");
  const std::vector<std::string> args{kFixtures + "/logcard/lookup.log", card, "/H" + handles,
                                      "/B" + kFixtures + "/logcard/forums.txt"};
  for (const std::string& list : {"\xEF\xBB\xBF" + utf8_of(handle_bytes), utf8_of(handle_bytes)}) {
    write_file(handles, list);
    RunResult r = testing_support::run(LOGCARD_PATH, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(card), read_file(kFixtures + "/logcard/lookup.card"));
    EXPECT_EQ(r.errors, read_file(kFixtures + "/logcard/lookup.stderr"));
  }
}

TEST(Utf8Input, AUtf8ListThatShiftJisCannotWriteEndsTheRun) {
  TempDir dir;
  const std::string card = dir.file("out.card"), list = dir.file("forums.txt");
  const struct {
    std::string bytes;
    int line;
  } cases[] = {
      {"PCOM01 " + kTravelUtf8 + "\r\nPCOM02 x" + kEmoji + "\r\n", 2},
      {"\xEF\xBB\xBF" "PCOM01 x\r\n\r\nPCOM02 " + kTravelSjis + "\r\n", 3},  // marked, but Shift JIS
  };
  for (const auto& c : cases) {
    write_file(card, "#S\r\nan old card\r\n");
    write_file(list, c.bytes);
    RunResult r = testing_support::run(LOGCARD_PATH, {kFixtures + "/logcard/session.log", card, "/B" + list});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.errors, "Can't open Option file: " + list + " line " + std::to_string(c.line) + ": no Shift JIS form\r\n");
    EXPECT_EQ(read_file(card), "#S\r\nan old card\r\n");  // a failed run leaves it as it was
  }
}

TEST(Utf8Input, ALogThatLooksLikeUtf8IsNamedAfterTheBanner) {
  TempDir dir;
  const std::string card = dir.file("out.card");
  const std::string log = dir.file("session.log");
  write_file(log, utf8_of(read_file(kFixtures + "/logcard/session.log")));
  RunResult r = testing_support::run(LOGCARD_PATH, {log, card});
  const std::string banner = read_file(kFixtures + "/logcard/banner.stderr");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors.substr(0, banner.size() + warning_for(log).size()), banner + warning_for(log)) << r.errors;

  write_file(log, "[ INDEX ] " + kTravelUtf8 + " (TRAVEL)\r\n");
  r = testing_support::run(FORUMCARD_PATH, {log, card});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, "forumcard Version 0.3 Title cards from the forum index pages of a log\r\n" + warning_for(log));
  EXPECT_TRUE(holds(read_file(card), "#T " + kTravelUtf8 + " (TRAVEL)\r\n"));  // converted as today

  // Shift JIS and a log that only begins like UTF-8: no word.
  write_file(log, "[ INDEX ] " + kTravelSjis + " (TRAVEL)\r\n");
  EXPECT_EQ(testing_support::run(FORUMCARD_PATH, {log, card}).errors.find("Warning"), std::string::npos);
  write_file(log, "[ INDEX ] " + kTravelUtf8 + " (TRAVEL)\r\n" + kTravelUtf8.substr(0, 1));
  EXPECT_EQ(testing_support::run(FORUMCARD_PATH, {log, card}).errors.find("Warning"), std::string::npos);
}

TEST(Utf8Input, NotepickNamesEachUtf8LogBeforeItsProgressLine) {
  // Two logs take the run's own loop, nine the helpers' scan.
  for (int count : {2, 9}) {
    TempDir dir;
    const std::string a = read_file(kFixtures + "/notepick/A.LOG");
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i) {
      args.push_back(dir.file("log" + std::to_string(i) + ".log"));
      write_file(args.back(), i % 2 == 0 ? utf8_of(a) : a);
    }
    args.push_back(dir.file("notes.txt"));
    RunResult r = testing_support::run(NOTEPICK_PATH, args);
    EXPECT_EQ(r.status, 0) << r.errors;
    for (int i = 0; i < count; ++i) {
      const std::string& log = args[static_cast<size_t>(i)];
      if (i % 2 == 0) {
        EXPECT_TRUE(holds(r.errors, "\r\n" + warning_for(log) + log + " ")) << r.errors;
      } else {
        EXPECT_FALSE(holds(r.errors, warning_for(log))) << r.errors;
        EXPECT_TRUE(holds(r.errors, "\r\n" + log + " ")) << r.errors;
      }
    }
  }
}

}  // namespace
