// Runs the built cardbase on the card files of the fixtures and of the
// sample logs: what it stores, finds, shows and gives back, and how it
// refuses what it cannot take.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cardbase/schema.h"
#include "cardbase/sqlite.h"
#include "test_support.h"

using testing_support::read_file;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Both folder names end in "/", so a relative name can be added directly.
const std::string kFixtures = std::string(FIXTURES_DIR) + "/";
const std::string kExamples = std::string(EXAMPLES_DIR) + "/";

// The settings in env are handed to the program, as the locale test needs.
RunResult cardbase(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  return testing_support::run(CARDBASE_PATH, args, "", env);
}

// The card numbers of find's lines, in the order given.
std::vector<int> numbers_of(const std::string& output) {
  std::vector<int> numbers;
  size_t at = 0;
  while (at < output.size()) {
    // stoi stops at the tab after the number. A line that does not begin with a number makes it
    // throw, which fails the test; empty output gives an empty list.
    numbers.push_back(std::stoi(output.substr(at)));
    at = output.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return numbers;
}

// The last line that add writes to standard error. The tests compare it whole, so its wording and
// punctuation matter here.
std::string totals(int added, int there, int left_out) {
  return "cards added: " + std::to_string(added) + ", already there: " + std::to_string(there) +
         ", left out: " + std::to_string(left_out) + "\n";
}

// Reads the archive directly instead of asking the program under test. The result is the first
// column of the first row, or -1 when the query gives no row.
int count_rows(const std::string& archive, const std::string& sql) {
  cardbase::Database db(archive, cardbase::Database::Open::existing);
  cardbase::Statement s(db, sql);
  return s.step() ? static_cast<int>(s.integer(0)) : -1;
}

// The card files of the sample logs, as the README's session makes them.
struct SampleCards {
  // Must stay the first member: members are initialised in the order they are declared, and the
  // three paths below are made from it.
  TempDir dir;
  std::string session1 = dir.file("session1.crd"), session2 = dir.file("session2.crd"),
              forums = dir.file("forums.crd");
  SampleCards() {
    // The first log is converted with options and the second without. The test of adding again
    // relies on this to show that a message is recognised however it was converted.
    RunResult r = testing_support::run(LOGCARD_PATH, {kExamples + "session1.log", session1, "/H" + kExamples +
                                                      "handles.txt", "/B" + kExamples + "forums.txt", "/I", "/K1993"});
    // Only EXPECT can be used here, since ASSERT contains a return statement with a value that a
    // constructor does not allow.
    EXPECT_EQ(r.status, 0) << r.errors;
    r = testing_support::run(LOGCARD_PATH, {kExamples + "session2.log", session2});
    EXPECT_EQ(r.status, 0) << r.errors;
    r = testing_support::run(FORUMCARD_PATH, {kExamples + "session1.log", forums, "/I"});
    EXPECT_EQ(r.status, 0) << r.errors;
  }
};

const std::vector<std::string> kFixtureCards = {
    "logcard/session.card",  "logcard/session-options.card", "logcard/lookup.card",
    "logcard/mail-only.card", "logcard/subjectless.card",    "logcard/truncated.card",
    "forumcard/index.cards", "forumcard/index_options.cards",
};

TEST(Cardbase, FindsWordsKnownToBeInTheCards) {
  SampleCards samples;
  TempDir dir;
  std::string archive = dir.file("a.db");
  std::vector<std::string> args = {"add", archive, samples.session1, samples.session2, samples.forums};
  for (const std::string& f : kFixtureCards) args.push_back(kFixtures + f);
  RunResult r = cardbase(args);
  ASSERT_EQ(r.status, 0) << r.errors;

  // Each word with the titles of some cards that hold it (find shows the
  // subject, else the title), and the least number of cards found.
  const struct {
    // A card must hold every one of these words to be found.
    std::vector<std::string> words;
    std::vector<std::string> titles;
    // A lower bound, so that further cards holding the word do not break the test.
    size_t at_least;
  } cases[] = {
      {{"音"}, {" 音楽の部屋 (MUSIC)"}, 2},                 // one character, Japanese
      {{"S0"}, {"Re: 初期化コマンド"}, 1},                 // two, ASCII
      {{"ピアノ"}, {"ピアノ練習会のお誘い"}, 1},              // three, through the index
      {{"忘年会"}, {"忘年会のお知らせ"}, 1},
      {{"AT&F&"}, {"新しいモデムの設定について"}, 2},        // five, ASCII with a mark
      {{"rts/cts"}, {"新しいモデムの設定について"}, 1},      // letters in either case
      {{"はなこ"}, {"旅行の話"}, 1},                        // a handle
      {{"モデム", "S0"}, {"Re: 初期化コマンド"}, 1},          // every word, of both kinds
      {{"PX", "ん"}, {"忘年会のお知らせ"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front());
    std::vector<std::string> find = {"find", archive};
    find.insert(find.end(), c.words.begin(), c.words.end());
    RunResult found = cardbase(find);
    EXPECT_EQ(found.status, 0) << found.errors;
    EXPECT_EQ(found.errors, "");
    EXPECT_GE(numbers_of(found.output).size(), c.at_least) << found.output;
    // The title is looked for between a tab and a line end, so it has to be the whole last column
    // and not a part of a longer one. A title's leading space counts too.
    for (const std::string& title : c.titles) EXPECT_NE(found.output.find("\t" + title + "\n"), std::string::npos) << found.output;
  }
  // Words no card holds, short and long: nothing, and no error.
  for (std::string word : {"zq", "存在しない言葉"}) {
    // Finding nothing is a normal result with status 0, which a script can tell from a failure.
    RunResult none = cardbase({"find", archive, word});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.output, "");
  }
}

TEST(Cardbase, ReAddingAddsNothingAndALaterLogOnlyWhatIsNew) {
  SampleCards samples;
  TempDir dir;
  std::string archive = dir.file("a.db");
  RunResult r = cardbase({"add", archive, samples.session1});
  ASSERT_EQ(r.status, 0) << r.errors;
  // The number of cards is taken from the archive, so the samples may grow without a change here.
  // The printed totals must agree with it.
  int first = count_rows(archive, "SELECT count(*) FROM cards");
  EXPECT_EQ(r.errors, totals(first, 0, 0));

  r = cardbase({"add", archive, samples.session1});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, totals(0, first, 0));

  // The second log holds one message of the first, converted without /I /K /H /B.
  r = cardbase({"add", archive, samples.session2});
  EXPECT_EQ(r.status, 0);
  int second = count_rows(archive, "SELECT count(*) FROM cards") - first;
  // The one message common to both logs counts as already there although its card was written with
  // other options, so a repeat is not recognised by comparing the cards' bytes.
  EXPECT_EQ(r.errors, totals(second, 1, 0));

  // The same log converted with other options: every message already there.
  TempDir other;
  r = cardbase({"add", other.file("b.db"), kFixtures + "logcard/session.card"});
  EXPECT_EQ(r.errors, totals(7, 0, 0));
  r = cardbase({"add", other.file("b.db"), kFixtures + "logcard/session-options.card"});
  // Both files hold the same seven messages. The second adds none, whatever the options changed in
  // the text of its cards.
  EXPECT_EQ(r.errors, totals(0, 7, 0));
}

TEST(Cardbase, RepeatsWithinAFileAreAllStored) {
  TempDir dir;
  std::string card = read_file(kFixtures + "forumcard/index.cards");
  // The same cards twice in one file. Repeats are judged against what earlier adds stored, not
  // within the file being added, or the export below could not give the file back.
  write_file(dir.file("twice.cards"), card + card);
  RunResult r = cardbase({"add", dir.file("a.db"), dir.file("twice.cards")});
  EXPECT_EQ(r.status, 0);
  int cards = count_rows(dir.file("a.db"), "SELECT count(*) FROM cards");
  // The count comes from the archive itself, so this checks only the message. That both copies
  // were kept is shown by the comparison of the exported bytes.
  EXPECT_EQ(r.errors, totals(cards, 0, 0));
  r = cardbase({"export", dir.file("a.db"), "--cards", dir.file("out.cards")});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(dir.file("out.cards")), card + card);
}

TEST(Cardbase, ExportGivesBackEachCardFileByteForByte) {
  SampleCards samples;
  std::vector<std::string> files = {samples.session1, samples.session2, samples.forums};
  for (const std::string& f : kFixtureCards) files.push_back(kFixtures + f);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // A new folder and archive for each file, so that the export holds the cards of this file
    // alone and can be compared with it whole.
    TempDir dir;
    ASSERT_EQ(cardbase({"add", dir.file("a.db"), file}).status, 0);
    RunResult r = cardbase({"export", dir.file("a.db"), "--cards", dir.file("out")});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(read_file(dir.file("out")), read_file(file));
    // The name "-" sends the cards to standard output, which must carry the same bytes as the
    // file.
    r = cardbase({"export", dir.file("a.db"), "--cards", "-"});
    EXPECT_EQ(r.output, read_file(file));
  }
}

TEST(Cardbase, JsonLinesHoldEveryField) {
  TempDir dir;
  std::string archive = dir.file("a.db");
  ASSERT_EQ(cardbase({"add", archive, kFixtures + "logcard/session-options.card"}).status, 0);
  RunResult r = cardbase({"export", archive, "--json", "--kind", "mail"});
  EXPECT_EQ(r.status, 0) << r.errors;
  // The first object with its line end: each card is one line of JSON.
  std::string first = r.output.substr(0, r.output.find('\n') + 1);
  // The pieces are looked for one by one, so the order of the fields is left open. A keyword
  // without a tag has null there, and the body's piece has no closing quote because only its
  // beginning is compared.
  for (std::string field : {"\"kind\":\"mail\"", "\"forum\":\"MAIL\"", "\"title\":\"打ち合わせ\"",
                            "\"date_iso\":\"1993-12-05\"", "\"after_date\":\"22:10\"", "\"width\":\"60\"",
                            "{\"tag\":null,\"value\":\"A\"}", "\"body\":\"Sender : PXA01234"}) {
    EXPECT_NE(first.find(field), std::string::npos) << field << " in " << first;
  }
  EXPECT_EQ(first.back(), '\n');
  // find --json gives the same objects, newest first.
  RunResult found = cardbase({"find", archive, "--json", "--limit", "1", "--kind", "mail"});
  // One line end for one card shows both that the limit holds and that line ends inside the body
  // are escaped.
  EXPECT_EQ(std::count(found.output.begin(), found.output.end(), '\n'), 1);
}

TEST(Cardbase, FiltersAndOrder) {
  TempDir dir;
  std::string archive = dir.file("a.db");
  ASSERT_EQ(cardbase({"add", archive, kFixtures + "logcard/session.card"}).status, 0);
  // Both date bounds are inclusive: from 1993-12-06 to 1993-12-07 keeps 5 and 6 of the later day
  // and 3 of the earlier. The limit counts after the filter: the first two messages are 7 and 6,
  // as 5 is mail. The cases also cover "=" before a value, a single dash and a date with slashes.
  const struct {
    std::vector<std::string> args;
    std::vector<int> numbers;
  } cases[] = {
      {{}, {7, 5, 6, 3, 4, 2, 1}},  // newest first, the last added first on one day
      {{"--forum", "PCOM01"}, {7, 3, 2, 1}},
      {{"--from", "PXA01234"}, {7, 4, 1}},
      {{"--since", "1993-12-07"}, {7, 5, 6}},
      {{"--until", "1993/12/05"}, {4, 2, 1}},
      {{"--since=1993-12-06", "--until=1993-12-07"}, {5, 6, 3}},
      {{"--kind", "mail"}, {5, 4}},
      {{"-kind", "message", "--limit", "2"}, {7, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "all" : c.args.front());
    std::vector<std::string> args = {"find", archive};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = cardbase(args);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(numbers_of(r.output), c.numbers) << r.output;
  }
}

TEST(Cardbase, ShowAndThread) {
  TempDir dir;
  std::string archive = dir.file("a.db");
  ASSERT_EQ(cardbase({"add", archive, kFixtures + "logcard/session.card"}).status, 0);
  RunResult r = cardbase({"show", archive, "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("Base note:  0012\nReply:      0002\n"), std::string::npos) << r.output;
  // An empty line parts the fields from the body, whose lines are shown with LF although the card
  // file has CR LF.
  EXPECT_NE(r.output.find("\n\n[ RES 0002 ] 0000\nTitle: 新しいモデム\n"), std::string::npos) << r.output;

  // The keywords past the date, a field of a name no writer uses, the width line.
  write_file(dir.file("more.card"), "#S\r\n#W60\r\n#KPCOM01\x81\x97JUMP\r\n#Kred\x81\x97" "COLOR\r\n"
                                    "#K1993/12/05\r\n#KA\r\n#KB\r\n#Tt\r\n#E\r\n");
  ASSERT_EQ(cardbase({"add", archive, dir.file("more.card")}).status, 0);
  // The session's cards took the numbers 1 to 7, so the card added last is 8.
  r = cardbase({"show", archive, "8"});
  EXPECT_NE(r.output.find("Field:      red＠COLOR\nKeyword:    1993/12/05\nKeyword:    A\nKeyword:    B\n"
                          "Width:      60\nCard title: t\n"),
            std::string::npos)
      << r.output;

  // Asked for with the reply's number, the thread still begins at its base note, and the reply is
  // indented below it. Cards 3 and 7 are in the same forum but belong to other threads.
  r = cardbase({"thread", archive, "2"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output,
            "1\t1993-12-05\tPCOM01 0012-0000\tPXA01234 (ハンドル)\t新しい モデム\n"
            "    2\t1993-12-05\tPCOM01 0012-0002\tPXB00042 (たろう)\tRe: 新しいモデム\n");
}

// Every refusal: its message, its status, and what it leaves stored.
TEST(Cardbase, BadInputs) {
  TempDir dir;
  std::string archive = dir.file("a.db");
  std::string good = kFixtures + "forumcard/index.cards";
  write_file(dir.file("log.txt"), "Not a card file\r\n#S\r\n#E\r\n");
  write_file(dir.file("broken.card"), "#S\r\n#Ka\r\n#S\r\n#Kb\r\n#E\r\n\r\n#S\r\n#Kc\r\n");
  write_file(dir.file("empty.card"), "");

  RunResult r = cardbase({"add", archive, dir.file("log.txt"), good, dir.file("missing"), dir.file("broken.card"),
                          dir.file("empty.card")});
  // One bad file fails the run but does not stop it: the files after it are still added, and the
  // messages come in the order of the arguments.
  EXPECT_EQ(r.status, 1);
  // The 22 cards are the 21 of the good file and the one complete card of the broken one; the 2
  // left out are the broken file's others. A refused file adds nothing to the totals, and the
  // empty file draws no message.
  EXPECT_EQ(r.errors, "Error: " + dir.file("log.txt") + " is not a card file (it does not begin with #S)\n" +
                          "Error: cannot open " + dir.file("missing") + ": No such file or directory\n" +
                          dir.file("broken.card") + " line 1: card without #E\n" + dir.file("broken.card") +
                          " line 7: card without #E\n" + totals(22, 0, 2));
  // Only the two files that gave cards leave a record of an add.
  EXPECT_EQ(count_rows(archive, "SELECT count(*) FROM adds"), 2);
  // The stored bytes run from #S through #E and take in the empty line after it, which is what
  // lets an export repeat the file. The cast is needed because SQLite never finds a text equal to
  // a blob.
  EXPECT_EQ(count_rows(archive, "SELECT count(*) FROM cards WHERE bytes = CAST('#S\r\n#Kb\r\n#E\r\n\r\n' AS BLOB)"), 1);

  write_file(dir.file("notdb"), "this is no database, it is text long enough to be read as a header of one.");
  {
    // A sound SQLite database that is not a card archive. It must be refused without gaining any
    // table, which is checked after the cases.
    cardbase::Database other(dir.file("other.db"), cardbase::Database::Open::create);
    other.exec("CREATE TABLE t(x)");
  }
  {
    ASSERT_EQ(cardbase({"add", dir.file("newer.db"), good}).status, 0);
    cardbase::Database newer(dir.file("newer.db"), cardbase::Database::Open::existing);
    // A real archive marked with a higher version, so that the refusal comes from the version and
    // not from the lack of the expected tables.
    newer.exec("PRAGMA user_version = 99");
  }
  // Mistakes in the command line are reported with "cardbase: Error:", and failures met while
  // working with plain "Error:"; both give status 1. The date 1993-02-30 has the right form but
  // names no day. The last two cases keep an export from overwriting the archive or a file that
  // holds no cards.
  const struct {
    std::vector<std::string> args;
    std::string errors;
  } cases[] = {
      {{}, "Usage: cardbase COMMAND ARCHIVE [ARGUMENTS...]\nUse --help for a list of commands.\n"},
      {{"frob", archive}, "cardbase: Error: unknown command: frob\nUse --help for a list of commands.\n"},
      {{"find", archive, "--frob"}, "cardbase: Error: unknown option: --frob\nUse --help for a list of options.\n"},
      {{"add", archive, good, "--json"}, "cardbase: Error: unknown option: --json\nUse --help for a list of options.\n"},
      {{"find", archive, "--forum"}, "cardbase: Error: missing argument to --forum\n"},
      {{"find"}, "cardbase: Error: missing archive name\n"},
      {{"add", "", good}, "cardbase: Error: missing archive name\n"},
      {{"add", archive}, "cardbase: Error: add needs a card file\n"},
      {{"show", archive}, "cardbase: Error: show needs a card number\n"},
      {{"thread", archive, "1", "2"}, "cardbase: Error: thread takes one card number\n"},
      {{"show", archive, "x1"}, "cardbase: Error: not a card number: x1\n"},
      {{"find", archive, "--limit", "0"}, "cardbase: Error: not a number of cards: 0\n"},
      {{"find", archive, "--since", "1993-02-30"}, "cardbase: Error: not a date (YYYY-MM-DD): 1993-02-30\n"},
      {{"find", archive, "--kind", "memo"},
       "cardbase: Error: not a kind of card (message, mail, title, other): memo\n"},
      {{"export", archive}, "cardbase: Error: export needs --json or --cards FILE\n"},
      {{"find", dir.file("missing.db"), "x"},
       "Error: unable to open database \"" + dir.file("missing.db") + "\": unable to open database file\n"},
      {{"find", dir.file("notdb"), "x"},
       "Error: unable to open database \"" + dir.file("notdb") + "\": file is not a database\n"},
      {{"add", dir.file("other.db"), good}, "Error: " + dir.file("other.db") + " is not a card archive\n"},
      {{"find", dir.file("newer.db")},
       "Error: " + dir.file("newer.db") +
           " is a card archive of version 99, newer than this cardbase reads (version 1 and older)\n"},
      {{"show", archive, "1", "999"}, "Error: no card 999 in " + archive + "\n"},
      {{"thread", archive, "1"}, "Error: card 1 is not a forum message\n"},
      {{"export", archive, "--cards", archive}, "Error: " + archive + " is the archive\n"},
      {{"export", archive, "--cards", dir.file("log.txt")},
       "Error: " + dir.file("log.txt") + " exists and is not a card file; it is left as it is\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.front() + " " + c.args.back());
    RunResult bad = cardbase(c.args);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.errors, c.errors);
  }
  // What the refusals touched is as it was.
  EXPECT_EQ(read_file(dir.file("log.txt")), "Not a card file\r\n#S\r\n#E\r\n");
  // The single entry is the table t made above.
  EXPECT_EQ(count_rows(dir.file("other.db"), "SELECT count(*) FROM sqlite_schema"), 1);
  EXPECT_EQ(count_rows(archive, "SELECT count(*) FROM cards"), 22);
  // SQLite creates a missing database by default, so a find with a mistyped name could leave an
  // empty file behind.
  EXPECT_FALSE(testing_support::file_exists(dir.file("missing.db")));
}

TEST(Cardbase, AFailedWriteFailsTheRun) {
  POSIX_ONLY("/dev/full");
  TempDir dir;
  std::string archive = dir.file("a.db");
  ASSERT_EQ(cardbase({"add", archive, kFixtures + "logcard/session.card"}).status, 0);
  // Writes to /dev/full fail as if the disk were full. Output is often buffered and fails only
  // when flushed, so the program must check at the end as well as while writing.
  for (std::string command : {"find", "show", "export"}) {
    SCOPED_TRACE(command);
    // show needs a card number and export needs a format; without them the run would fail for the
    // wrong reason.
    std::string args = command == "show" ? " 1" : command == "export" ? " --json" : "";
    RunResult r = testing_support::run("/bin/sh", {"-c", std::string(CARDBASE_PATH) + " " + command + " " + archive +
                                                             args + " > /dev/full"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors, "Error: cannot write standard output: No space left on device\n");
  }
  // With --cards the message names the file instead of standard output.
  RunResult r = cardbase({"export", archive, "--cards", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "Error: cannot write /dev/full: No space left on device\n");
}

// The cards of an export go into a new file beside the card file, which
// takes its name only once all are written: an export whose writes fail
// (here under a file size limit) leaves the earlier card file as it was and
// nothing beside it, and one that finds no card changes nothing either.
TEST(Cardbase, AFailedExportLeavesTheEarlierCardFile) {
  POSIX_ONLY("/bin/sh and ulimit");
  TempDir dir;
  std::string archive = dir.file("a.db"), many = dir.file("many.cards"), out = dir.file("out.cards");
  std::string card = read_file(kFixtures + "forumcard/index.cards"), cards;
  while (cards.size() < 512 * 1024) cards += card;
  // Over 512 KiB of cards, well above the file size limit set below, so the export is sure to
  // reach it.
  write_file(many, cards);
  ASSERT_EQ(cardbase({"add", archive, many}).status, 0);
  // The earlier file must itself be a card file, because an export refuses to replace anything
  // else.
  const std::string earlier = read_file(kFixtures + "logcard/session.card");
  write_file(out, earlier);
  // Going over the limit raises SIGXFSZ, which would kill the program. Ignoring it carries over
  // through exec, so the write fails with "File too large" instead and the program's own handling
  // is tested. The shell puts the program's path in $0 and its arguments in $@.
  RunResult r = testing_support::run(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 256; exec \"$0\" \"$@\"", CARDBASE_PATH, "export", archive,
                  "--cards", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "Error: cannot write " + out + ": File too large\n");
  EXPECT_EQ(read_file(out), earlier);
  // The whole folder is compared, so a partly written file under any name would show.
  EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"a.db", "many.cards", "out.cards"}));

  // No card is in this forum. The run succeeds, yet the earlier file is neither emptied nor
  // removed.
  r = cardbase({"export", archive, "--cards", out, "--forum", "NONE"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(out), earlier);
  // The same export without the limit replaces the file, which shows that the limit alone made the
  // first one fail.
  r = cardbase({"export", archive, "--cards", out});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(read_file(out), cards);
}

// An archive is the file of its name, whatever SQLite would make of it.
TEST(Cardbase, ArchiveNamesAreFileNames) {
  POSIX_ONLY("file names with ':' and '?'");
  TempDir dir;
  // To SQLite the first name means a database in memory, and so does the second where URI names
  // are enabled. In both cases the cards would be gone when the run ends.
  for (std::string name : {":memory:", "file:x.db?mode=memory"}) {
    SCOPED_TRACE(name);
    // The program runs inside the folder so that it gets the bare name. With a path in front, the
    // name would no longer begin with ":memory:" or "file:" and the test would show nothing.
    RunResult r = testing_support::run(CARDBASE_PATH, {"add", name, kFixtures + "logcard/session.card"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(count_rows(dir.file(name), "SELECT count(*) FROM cards"), 7);
  }
}

// No word can break or alter the full-text query: each is searched as text.
TEST(Cardbase, HostileWordsAreText) {
  TempDir dir;
  std::string archive = dir.file("a.db");
  // The first card holds the marks and the second only plain words. A word taken as query syntax
  // betrays itself by finding the second card or by an error.
  write_file(dir.file("marks.card"),
             "#S\r\n#TOR title:x\r\n"
             "He said \"NEAR\" -- AT*F (x) ^y a' b; DROP TABLE cards\r\n#E\r\n\r\n#S\r\n#Tplain\r\nnothing\r\n#E\r\n");
  ASSERT_EQ(cardbase({"add", archive, dir.file("marks.card")}).status, 0);
  // As a query, "title:plain" would find card 2 by its title, "x OR plain" would find both cards
  // and "nothing*" would match a prefix; as text none of them occurs. "%" and "_" would match any
  // card if a LIKE pattern left them unescaped. "AT*" is found because the card holds those very
  // characters.
  const struct {
    std::string word;
    bool found;
  } cases[] = {
      {"\"NEAR\"", true}, {"\"", true},     {"--", true},          {"AT*F", true},   {"*", true},
      {"OR title:x", true}, {"(x)", true},  {"^y", true},          {"a' b; DROP TABLE cards", true},
      {"NEAR", true},     {"NEAR(a b)", false}, {"title:plain", false}, {"x OR plain", false}, {"AT*", true},
      {"nothing*", false}, {"%", false},    {"_", false},          {"\\", false},    {"'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // The first "--" ends the options, so that a word beginning with "-", such as the case "--"
    // itself, is searched for and not read as an option.
    RunResult r = cardbase({"find", archive, "--", c.word});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(numbers_of(r.output), c.found ? std::vector<int>{1} : std::vector<int>{}) << r.output;
  }
  // Both cards are still there after the word that holds DROP TABLE.
  EXPECT_EQ(count_rows(archive, "SELECT count(*) FROM cards"), 2);
}

TEST(Cardbase, ShiftJisUnderAShiftJisLocale) {
  POSIX_ONLY("locales of its own");
  TempDir dir;
  // A locale built here, so that the test needs none installed.
  RunResult made = testing_support::run("/bin/sh", {"-c", "localedef -i ja_JP -f SHIFT_JIS " + dir.file("ja_JP.SJIS") +
                                                              " >/dev/null 2>&1; test -d " + dir.file("ja_JP.SJIS")});
  // The status is that of test -d, not of localedef, which may report a failure for mere warnings
  // although it has written the locale.
  if (made.status != 0) GTEST_SKIP() << "localedef cannot make a Shift JIS locale here";
  // LOCPATH makes glibc look for locales in this folder, and LC_ALL selects the one built there.
  std::vector<std::string> env = {"LOCPATH=" + dir.path(), "LC_ALL=ja_JP.SJIS"};
  std::string archive = dir.file("a.db");
  ASSERT_EQ(cardbase({"add", archive, kFixtures + "logcard/session.card"}, env).status, 0);
  // "たろう" typed in Shift JIS.
  RunResult r = cardbase({"find", archive, "\x82\xbd\x82\xeb\x82\xa4"}, env);
  EXPECT_EQ(r.status, 0) << r.errors;
  // Under this locale the lines are in Shift JIS and end in CR LF. The literal is split before the
  // "f" because a hex escape takes in every hex digit that follows it, and the f is the second
  // byte of a character.
  EXPECT_EQ(r.output, "5\t1993-12-07\tMAIL\tPXB00042\t\x95\xd4\x8e\x96\r\n"
                      "2\t1993-12-05\tPCOM01 0012-0002\tPXB00042 (\x82\xbd\x82\xeb\x82\xa4)\tRe: "
                      "\x90V\x82\xb5\x82\xa2\x83\x82\x83" "f\x83\x80\r\n");
  // JSON stays UTF-8 with LF.
  r = cardbase({"find", archive, "\x82\xbd\x82\xeb\x82\xa4", "--json"}, env);
  // The word was typed in Shift JIS, but the handle in the JSON is compared with UTF-8 text.
  EXPECT_NE(r.output.find("\"handle\":\"たろう\""), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\r'), std::string::npos);
  // A character that Shift JIS lacks (here the U+FFFD of a byte that was no
  // character) shows as "?".
  write_file(dir.file("bad.card"), "#S\r\n#Kx\xff\x81\x97TITLE\r\n#E\r\n");
  // Card 8, after the session's seven. It is the only card of the kind "other" here, so the filter
  // below picks out just this one.
  ASSERT_EQ(cardbase({"add", archive, dir.file("bad.card")}, env).status, 0);
  r = cardbase({"find", archive, "--kind", "other"}, env);
  // Columns for which the card has nothing show "-".
  EXPECT_EQ(r.output, "8\t-\t-\t-\tx?\r\n");
  // The help text follows the locale as well, so its lines end in CR LF here, while the test below
  // expects no CR.
  r = cardbase({"--help"}, env);
  EXPECT_NE(r.output.find("Usage: cardbase COMMAND ARCHIVE [ARGUMENTS...]\r\n"), std::string::npos);
}

TEST(Cardbase, HelpAndVersion) {
  RunResult help = cardbase({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: cardbase COMMAND ARCHIVE [ARGUMENTS...]\n")) << help.output;
  EXPECT_EQ(help.output.find('\r'), std::string::npos);
  // --version is answered although the archive name is missing and an unknown option follows it.
  RunResult version = cardbase({"find", "--version", "--frob"});
  EXPECT_EQ(version.status, 0);
  // Only the major version of SQLite is compared, so that another 3.x library does not break the
  // test.
  EXPECT_TRUE(version.output.starts_with("cardbase 1.0 (bbs-log-tools 1.0.0)\nSQLite 3.")) << version.output;
}

}  // namespace
