// Runs the built forumcard program on small logs and compares the card file,
// the standard error bytes, the exit status and which files remain.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "forumcard/messages.h"
#include "test_support.h"

using namespace forumcard;

using namespace testing_support;

namespace {

const std::string kFixtures = std::string(FIXTURES_DIR) + "/forumcard/";
const std::string kBannerLine = crlf(forumcard_text::kBanner);
const std::string kKaigi = "\x89\xef\x8b" "c";  // "会議"
// The same word as typed: a Windows command line is text, which reaches the
// program in UTF-8 (its code page); POSIX hands the bytes over as they are.
const std::string kKaigiTyped = testing_support::kWindows ? "\xE4\xBC\x9A\xE8\xAD\xB0" : kKaigi;
const std::string kAt = "\x81\x97";              // "＠"

RunResult forumcard(const std::vector<std::string>& args) { return testing_support::run(FORUMCARD_PATH, args); }

std::string invalid_option(const std::string& text) {
  return crlf("\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 " + text +
              " \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb7\x81" "B\n");  // "\n無効なオプション %s を無視します。\n"
}

std::string usage_text() {
  return crlf(
      "\n" + std::string(forumcard_text::kBanner) + "\n"
      "\n\t\x82\x8c\x82\x8f\x82\x87\x82\x83\x82\x81\x82\x92\x82\x84\x97p\x82\xc9\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b\x82\xa9\x82\xe7\n"  // \n\tｌｏｇｃａｒｄ用にログファイルから\n
      "\n\t\t\x89\xef\x8b" "c\x8e\xba\x83^\x83" "C\x83g\x83\x8b\x82\xcc\x98" "A\x91\xb1\x83t\x83@\x83" "C\x83\x8b\x82\xf0\x82\xc2\x82\xad\x82\xe8\x82\xdc\x82\xb7\x81" "B\n\n"  // \n\t\t会議室タイトルの連続ファイルをつくります。\n\n
      "\t\x8eg\x97p\x96@:\n\n"  // \t使用法:\n\n
      "\t\tA>forumcard \x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b \x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\n\n"  // \t\tA>forumcard ログファイル 出力ファイル\n\n
      "\t\t /W\x8c\x85\x90\x94\n"  // \t\t /W桁数\n
      "\t\t /I\n"
      "\t\t /K\x8d\xf5\x88\xf8\x82P /K\x8d\xf5\x88\xf8\x82Q...\n\n"  // \t\t /K索引１ /K索引２...\n\n
      "\t\t [/K]  \x81" "c  \x92\xc7\x89\xc1\x8d\xf5\x88\xf8\x82\xcd\x82P\x82O\x8c\x8f\x82\xdc\x82\xc5 \n"  // \t\t [/K]  …  追加索引は１０件まで \n
      "\t\t [/W]  \x81" "c  \x8c\x85\x90\x94 \n"  // \t\t [/W]  …  桁数 \n
      "\t\t [/I]  \x81" "c  \x89\xef\x8b" "c\x8e\xba\x82\xcc\x83^\x83" "C\x83g\x83\x8b\x82\xa9\x82\xe7\x83n\x83" "C\x83p\x81[\x8c\x9f\x8d\xf5\n");  // \t\t [/I]  …  会議室のタイトルからハイパー検索\n
}

TEST(Forumcard, BannerLine) {
  const std::string banner = forumcard_text::kBanner;
  EXPECT_EQ(banner.rfind("forumcard Version 0.3 ", 0), 0u);
  EXPECT_EQ(banner.find('\n'), banner.size() - 1);
  EXPECT_GT(banner.size(), sizeof "forumcard Version 0.3 \n");
}

// The fixture log holds index lines of both forms, near misses, a page shown
// twice, a line longer than 255 bytes, an empty title, a title without its
// ")" and an index line after the Ctrl-Z that ends the file. The file names
// are absolute paths: were they scanned as options, "/tmp..." would draw an
// invalid-option message.
TEST(Forumcard, CardGroupsOfTheFixtureLog) {
  TempDir dir;
  std::string cards = dir.file("index.cards");
  RunResult r = forumcard({kFixtures + "index.log", cards});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, kBannerLine);
  EXPECT_EQ(read_file(cards), read_file(kFixtures + "index.cards"));

  r = forumcard({kFixtures + "index.log", cards, "/W40", "/W60", "/KPC", "/K" + kKaigiTyped, "/I"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, kBannerLine);
  EXPECT_EQ(read_file(cards), read_file(kFixtures + "index_options.cards"));
}

// "/K" and "/W" alone give the lines "#K" and "#W"; a last line without a
// line feed keeps its last byte.
TEST(Forumcard, BareOptionsAndALastLineWithoutLineFeed) {
  TempDir dir;
  write_file(dir.file("log"), "[ INDEX ] Forum (LAST");
  RunResult r = forumcard({dir.file("log"), dir.file("cards"), "/K", "/W"});
  EXPECT_EQ(r.status, 0);
  std::string keys = "#KLAST" + kAt + "JUMP\n#K0000%" + kAt + "BAS\n#K00000" + kAt + "RES\n#K\n\n";
  auto untitled = [&](char letter) {
    std::string k = keys;
    k[k.find('%')] = letter;
    return "#S\n#W\n#T\n#F\n" + k + "#E\n";
  };
  std::string title_keys = keys;
  title_keys[title_keys.find('%')] = 'B';
  std::string expected = untitled('A') + "#S\n#W\n#T Forum (LAST\n#F\n" + title_keys +
                         "     Forum (LAST\n\n#E\n" + untitled('C');
  EXPECT_EQ(read_file(dir.file("cards")), crlf(expected));
}

TEST(Forumcard, InvalidOptionsAreReportedAndChangeNothing) {
  TempDir dir;
  std::string cards = dir.file("cards");
  RunResult r = forumcard({kFixtures + "index.log", cards, "/k", "/W40", "/wx", "/W60", "/i", "/",
                           "/KPC", "/x12", "/K" + std::string(79, 'k'), "/W" + std::string(77, '9'),
                           "/K" + kKaigiTyped, "/I"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, invalid_option("") + invalid_option("x") + invalid_option("") +
                          invalid_option("") + invalid_option("12") +
                          invalid_option(std::string(79, 'k')) +
                          invalid_option(std::string(77, '9')) + kBannerLine);
  EXPECT_EQ(read_file(cards), read_file(kFixtures + "index_options.cards"));
}

TEST(Forumcard, TenKeywordsAtMostAndTheLongestThatFit) {
  TempDir dir;
  write_file(dir.file("log"), crlf("[ INDEX ] Forum (F)\n"));
  std::vector<std::string> args{dir.file("log"), dir.file("cards"), "/W" + std::string(76, '9'),
                                "/K" + std::string(78, 'k')};
  for (int i = 1; i < 10; ++i) args.push_back("/K" + std::to_string(i));
  args.push_back("/Keleventh");
  args.push_back("/K" + std::string(200, 'k'));
  RunResult r = forumcard(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, kBannerLine);
  std::string keywords = "#K" + std::string(78, 'k') + "\r\n";
  for (int i = 1; i < 10; ++i) keywords += "#K" + std::to_string(i) + "\r\n";
  std::string out = read_file(dir.file("cards"));
  size_t groups = 0;
  for (size_t at = out.find(keywords + "\r\n"); at != std::string::npos;
       at = out.find(keywords + "\r\n", at + 1)) {
    ++groups;
  }
  EXPECT_EQ(groups, 3u);
  EXPECT_EQ(out.find("eleventh"), std::string::npos);
  EXPECT_NE(out.find("#S\r\n#W" + std::string(76, '9') + "\r\n#T Forum (F)\r\n"), std::string::npos);
}

TEST(Forumcard, UsageText) {
  TempDir dir;
  write_file(dir.file("log"), "");
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{dir.file("log")}}) {
    RunResult r = forumcard(args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.errors, usage_text());
  }
  EXPECT_FALSE(file_exists(dir.file("cards")));

  // After the file names the usage text comes at once and the run goes on.
  write_file(dir.file("log"), crlf("[ INDEX ] Forum (ABC)\n"));
  RunResult r = forumcard({dir.file("log"), dir.file("cards"), "/?x"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, usage_text() + kBannerLine);
  EXPECT_NE(read_file(dir.file("cards")).find("#T Forum (ABC)\r\n"), std::string::npos);
}

TEST(Forumcard, FailureStatuses) {
  TempDir dir;
  write_file(dir.file("log"), crlf("[ INDEX ] Forum (ABC)\n"));
  ::mkdir(dir.file("subdir").c_str(), 0700);
  struct Case {
    const char* name;
    std::string log, cards;
    int status;
    std::string errors;
  } cases[] = {
      {"missing log", dir.file("none.log"), dir.file("c1"), 1,
       crlf("Can't open input file: No such file or directory\n")},
      {"/? as the log", "/?", dir.file("c2"), 1,
       crlf("Can't open input file: No such file or directory\n")},
      {"card file in a missing directory", dir.file("log"), dir.file("none/cards"), 2,
       crlf("Can't open output file: No such file or directory\n")},
      {"directory as card file", dir.file("log"), dir.file("subdir"), 2,
       crlf("Can't open output file: Is a directory\n")},
#ifdef _WIN32
      // Windows opens no directory as a file: the log cannot be opened at all.
      {"directory as log", dir.file("subdir"), dir.file("c3"), 1, crlf("Can't open input file: Is a directory\n")},
#else
      {"directory as log", dir.file("subdir"), dir.file("c3"), 3,
       kBannerLine + crlf("Error processing file: Is a directory\n")},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult r = forumcard({c.log, c.cards});
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.errors, c.errors);
  }
  // A failed run leaves no card file where there was none.
  EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"log", "subdir"}));
}

// No card: an earlier card file stays as it was, an absent one absent.
TEST(Forumcard, LogWithoutIndexLinesChangesNothing) {
  TempDir dir;
  write_file(dir.file("log"), crlf("[INDEX] no\n [ INDEX ] no\nmenu\n"));
  write_file(dir.file("cards"), "#S\r\n#Told cards\r\n");
  RunResult r = forumcard({dir.file("log"), dir.file("cards")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, kBannerLine);
  EXPECT_EQ(read_file(dir.file("cards")), "#S\r\n#Told cards\r\n");
  RunResult fresh = forumcard({dir.file("log"), dir.file("new")});
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"cards", "log"}));
}

// A log that cannot be read: the earlier card file keeps every byte.
TEST(Forumcard, AFailedRunLeavesTheCardFileAsItWas) {
  POSIX_ONLY("reads of a directory (it cannot be opened there)");
  TempDir dir;
  ::mkdir(dir.file("adir").c_str(), 0700);
  const std::string earlier = read_file(kFixtures + "index.cards");
  write_file(dir.file("cards"), earlier);
  RunResult r = forumcard({dir.file("adir"), dir.file("cards"), "/I"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(read_file(dir.file("cards")), earlier);
  EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"adir", "cards"}));
}

TEST(Forumcard, CardFileThatIsTheLogIsRefused) {
  TempDir dir;
  const std::string log = crlf("[ INDEX ] Forum (ABC)\n");
  write_file(dir.file("log"), log);
  ::mkdir(dir.file("sub").c_str(), 0700);
  ASSERT_EQ(::link(dir.file("log").c_str(), dir.file("hard").c_str()), 0);
  std::vector<std::string> names{dir.file("log"), dir.file("hard"), dir.file("sub/../log")};
  if (!testing_support::kWindows) {
    ASSERT_EQ(::symlink(dir.file("log").c_str(), dir.file("soft").c_str()), 0);
    names.push_back(dir.file("soft"));
  } else {
    names.push_back(dir.file("sub\\..\\log"));
  }
  for (const std::string& cards : names) {
    SCOPED_TRACE(cards);
    RunResult r = forumcard({dir.file("log"), cards, "/I"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, crlf("Can't open output file: Invalid argument\n"));
    EXPECT_EQ(read_file(dir.file("log")), log);
  }
}

// `forumcard my1.crd my1.log`: the log named second is no card file and keeps
// every byte, as does the card file named first; an old card file is replaced.
TEST(Forumcard, RefusesAFileThatIsNoCardFile) {
  TempDir dir;
  const std::string log = dir.file("my1.log"), card = dir.file("my1.crd");
  const std::string log_bytes = read_file(kFixtures + "index.log"), card_bytes = read_file(kFixtures + "index.cards");
  write_file(log, log_bytes);
  write_file(card, card_bytes);
  RunResult r = forumcard({card, log, "/I"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, "Can't open output file: " + log + " is not a card file\r\n");
  EXPECT_EQ(read_file(log), log_bytes);
  EXPECT_EQ(read_file(card), card_bytes);

  write_file(card, "#S\r\n#Told\r\n");
  RunResult replaced = forumcard({log, card});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(read_file(card), card_bytes);

  // The same file is refused as such first.
  RunResult same = forumcard({log, log});
  EXPECT_EQ(same.errors, crlf("Can't open output file: Invalid argument\n"));
  EXPECT_EQ(read_file(log), log_bytes);
}

TEST(Forumcard, FailedCardWritesEndTheRun) {
  TempDir dir;
  write_file(dir.file("small"), crlf("[ INDEX ] Forum (ABC)\n"));
  std::string big;
  for (int i = 0; i < 2000; ++i) big += "[ INDEX ] Forum number " + std::to_string(i) + " (F)\r\n";
  write_file(dir.file("big"), big);
  write_file(dir.file("none"), crlf("menu\n"));
  // One card group is only buffered and fails at the close; two thousand fill
  // many blocks and fail at the first. Either way one report and status 2.
  for (const char* log : {"small", "big"}) {
    SCOPED_TRACE(log);
    RunResult r = forumcard({dir.file(log), "/dev/full"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, kBannerLine + crlf("Can't write output file: No space left on device\n"));
  }
  EXPECT_EQ(forumcard({dir.file("none"), "/dev/full"}).status, 0);  // nothing to write
  EXPECT_EQ(forumcard({dir.file("big"), "/dev/null"}).status, 0);
}

}  // namespace
