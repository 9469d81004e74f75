// Runs the built logcard on fixture logs and compares the card file, the
// standard error bytes, the exit status and which files remain.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::file_exists;
using testing_support::names_in;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// Ends in a slash, so a bare file name can be appended, also behind an option letter as in "/H" +
// kFixtures + "handles.txt".
const std::string kFixtures = std::string(FIXTURES_DIR) + "/logcard/";

std::string fixture(const std::string& name) { return read_file(kFixtures + name); }

// `directory` matters when the arguments hold relative names: a file created by mistake then lands
// in a place the test can inspect.
RunResult logcard(const std::vector<std::string>& args, const std::string& directory = "") {
  return testing_support::run(LOGCARD_PATH, args, directory);
}

// The shape perror gives a message, but ending in CR LF, as the program's standard error does on
// every platform.
std::string perror_line(const std::string& message, const std::string& system_text) {
  return message + ": " + system_text + "\r\n";
}

// Called only from the tests built outside Windows, hence the attribute.
[[maybe_unused]] bool is_char_device(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// A log of `count` base notes, each running straight into the next header.
std::string back_to_back_notes(int count) {
  std::string log;
  for (int i = 0; i < count; ++i) {
    // 114 bytes a note, with neither body nor "OPEN>" line, so that only the next header or the
    // end of the log can close a card. Each note yields one card and one '>' on standard error,
    // which the tests below count.
    log += "Note 0001  93/12/05 22:10  (PCOM01)\r\n[ BASENOTE ] 0001\r\nTitle: t\r\n"
           "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\n";
  }
  return log;
}

// Each row compares both the card file and the standard error bytes with stored ones. The rows
// with options cover output settings, options that are only reported, and the two lookup lists.
TEST(Logcard, ConvertsFixtureLogs) {
  const struct {
    const char* log;
    std::vector<std::string> options;
    const char *card, *errors;
  } cases[] = {
      {"session.log", {}, "session.card", "session.stderr"},
      {"session.log", {"/W60", "/KA", "/KB", "/I", "/D", "/?x", "/X12"}, "session-options.card",
       "session-options.stderr"},
      {"subjectless.log", {"/N", "/M"}, "subjectless.card", "subjectless.stderr"},
      {"lookup.log", {"/H" + kFixtures + "handles.txt", "/B" + kFixtures + "forums.txt"}, "lookup.card",
       "lookup.stderr"},
      {"truncated.log", {}, "truncated.card", "truncated.stderr"},
      {"mail-only.log", {}, "mail-only.card", "mail-only.stderr"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string card = dir.file("out.card");
    // The old file has to start with "#S", or logcard would refuse it with status 2. Its contents
    // differ from every expected card, so bytes left from it would show in the comparison.
    write_file(card, "#S\r\n#Tstale contents that must go\r\n#E\r\n");
    std::vector<std::string> args = {kFixtures + c.log, card};
    // Options go behind the two file names, because the first two arguments are taken as files
    // whatever they look like.
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = logcard(args);
    EXPECT_EQ(r.status, 0) << c.card;
    EXPECT_EQ(read_file(card), fixture(c.card)) << c.card;
    EXPECT_EQ(r.errors, fixture(c.errors)) << c.card;
    EXPECT_EQ(r.output, "");
  }
}

// A log with nothing to convert leaves an earlier card file as it was, and
// an absent one absent.
TEST(Logcard, NothingToConvertChangesNothing) {
  TempDir dir;
  std::string card = dir.file("out.card");
  write_file(card, "#S\r\nold cards\r\n");
  RunResult r = logcard({kFixtures + "nothing.log", card});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, fixture("banner.stderr"));
  EXPECT_EQ(read_file(card), "#S\r\nold cards\r\n");
  RunResult fresh = logcard({kFixtures + "nothing.log", dir.file("new.card")});
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.card"});
}

// A list named wrong, a log that cannot be read: the complete card file of an
// earlier run keeps every byte, and no new file is left beside it.
TEST(Logcard, AFailedRunLeavesTheCardFileAsItWas) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("adir"));
  const std::string card = dir.file("out.crd"), earlier = fixture("session.card");
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{kFixtures + "session.log", card, "/H" + dir.file("nohandles.txt")}, 4},
      {{kFixtures + "session.log", card, "/Hnohandles.txt", "/B" + kFixtures + "forums.txt"}, 4},
      {{dir.file("adir"), card}, testing_support::kWindows ? 1 : 3},
  };
  for (const auto& c : cases) {
    write_file(card, earlier);
    RunResult r = logcard(c.args);
    EXPECT_EQ(r.status, c.status) << r.errors;
    EXPECT_EQ(read_file(card), earlier) << r.errors;
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"adir", "out.crd"}));
  }
}

TEST(Logcard, UsageForFewerThanTwoFiles) {
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"x.card"}}) {
    TempDir dir;
    // Runs inside the empty directory, so that "x.card", a relative name, would turn up there if
    // logcard created it before counting its arguments.
    RunResult r = logcard(args, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.errors, fixture("usage.stderr"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(Logcard, ErrorRoutineCodes) {
  // A failed run leaves the card file as it was: absent, or with its old cards.
  enum CardAfter { absent, kept };
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  const std::string log = kFixtures + "session.log", card = dir.file("card");
  const std::string banner = fixture("banner.stderr");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string errors;
    CardAfter after;
  } cases[] = {
      {{dir.file("missing.log"), card}, 1,
       perror_line("Can't open input file", "No such file or directory"), absent},
      // The first two arguments are files, even one that looks like an option.
      {{"/?", card, "/D"}, 1, perror_line("Can't open input file", "No such file or directory"), absent},
      {{log, dir.file("no/card")}, 2, perror_line("Can't open output file", "No such file or directory"),
       absent},
      {{log, dir.file("sub")}, 2, perror_line("Can't open output file", "Is a directory"), absent},
#ifdef _WIN32
      // Windows opens no directory as a file: the log cannot be opened at all.
      {{dir.file("sub"), card}, 1, perror_line("Can't open input file", "Is a directory"), kept},
#else
      {{dir.file("sub"), card}, 3, banner + perror_line("Error processing file", "Is a directory"), kept},
#endif
      {{log, card, "/H" + dir.file("missing.txt")}, 4,
       perror_line("Can't open Option file", "No such file or directory"), kept},
      {{log, card, "/H" + kFixtures + "handles.txt", "/B"}, 4,
       perror_line("Can't open Option file", "No such file or directory"), kept},
#ifdef _WIN32
      {{log, card, "/H" + dir.file("sub")}, 4, perror_line("Can't open Option file", "Is a directory"), kept},
#else
      {{log, card, "/H" + dir.file("sub")}, 1, perror_line("Can't open input file", "Is a directory"), kept},
#endif
  };
  for (const auto& c : cases) {
    if (c.after != absent) write_file(card, "#S\r\nold cards\r\n");
    RunResult r = logcard(c.args);
    EXPECT_EQ(r.status, c.status) << c.errors;
    EXPECT_EQ(r.errors, c.errors);
    if (c.after == absent) {
      EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"sub"}) << c.errors;
    } else {
      EXPECT_EQ(read_file(card), "#S\r\nold cards\r\n") << c.errors;
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"card", "sub"})) << c.errors;
    }
    std::filesystem::remove(card);
  }
}

#ifdef _WIN32
TEST(Logcard, CardWriteFailureIsReported) {
  POSIX_ONLY("/dev/full (the fault walks fail writes with ENOSPC instead)");
}
#else
TEST(Logcard, CardWriteFailureIsReported) {
  const std::string no_space = perror_line("Can't write output file", "No space left on device");
  // Noticed at the final flush.
  RunResult small = logcard({kFixtures + "session.log", "/dev/full"});
  EXPECT_EQ(small.status, 2);
  EXPECT_EQ(small.errors, fixture("banner.stderr") + ">>>++>>" + no_space);

  // Noticed at a block write: the run stops there, long before the end (a
  // log this big is converted in stretches; the first one's marks come out).
  TempDir dir;
  const int notes = 80000;
  write_file(dir.file("big.log"), back_to_back_notes(notes));
  RunResult big = logcard({dir.file("big.log"), "/dev/full"});
  EXPECT_EQ(big.status, 2);
  ASSERT_GE(big.errors.size(), no_space.size());
  EXPECT_EQ(big.errors.substr(big.errors.size() - no_space.size()), no_space);
  EXPECT_LT(std::count(big.errors.begin(), big.errors.end(), '>'), notes / 4);
  EXPECT_TRUE(is_char_device("/dev/full"));
}
#endif

#ifdef _WIN32
TEST(Logcard, ReplacesTheCardFileWhole) {
  POSIX_ONLY("permission bits or symbolic links");
}
#else
// The cards take the card file's place whole: its permission bits stay,
// other hard links keep the old bytes, a link stays and the file it finally
// names is replaced, and a new card file gets 0666 less the umask.
TEST(Logcard, ReplacesTheCardFileWhole) {
  TempDir dir;
  const std::string log = kFixtures + "session.log", cards = fixture("session.card"), old = "#S\r\nold cards\r\n";
  const std::string card = dir.file("out.crd");
  write_file(card, old);
  ASSERT_EQ(::chmod(card.c_str(), 0640), 0);
  ASSERT_EQ(::link(card.c_str(), dir.file("hard").c_str()), 0);
  EXPECT_EQ(logcard({log, card}).status, 0);
  EXPECT_EQ(read_file(card), cards);
  EXPECT_EQ(read_file(dir.file("hard")), old);
  struct stat st;
  ASSERT_EQ(::stat(card.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A chain of links, a relative one among them, and a dangling one.
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  write_file(dir.file("sub/target"), old);
  ASSERT_EQ(::symlink("sub/target", dir.file("rel").c_str()), 0);
  ASSERT_EQ(::symlink(dir.file("rel").c_str(), dir.file("abs").c_str()), 0);
  ASSERT_EQ(::symlink("sub/made", dir.file("dangling").c_str()), 0);
  EXPECT_EQ(logcard({log, dir.file("abs")}).status, 0);
  EXPECT_EQ(logcard({log, dir.file("dangling")}).status, 0);
  EXPECT_EQ(read_file(dir.file("sub/target")), cards);
  EXPECT_EQ(read_file(dir.file("sub/made")), cards);
  for (const char* link : {"rel", "abs", "dangling"}) EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << link;

  // The longest name leaves no room for the hidden one made from it.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const std::string longest(255, 'c');
  EXPECT_EQ(logcard({log, dir.file(longest)}).status, 0);
  EXPECT_EQ(read_file(dir.file(longest)), cards);
  ASSERT_EQ(::stat(dir.file(longest).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"abs", longest, "dangling", "hard", "out.crd", "rel", "sub"}));
  EXPECT_EQ(names_in(dir.file("sub")), (std::vector<std::string>{"made", "target"}));
}
#endif

#ifdef _WIN32
// Another program holds the card file open and lets no one replace it: the
// run fails with the system's word for that, and the card file keeps its
// bytes.
TEST(Logcard, ACardFileHeldOpenElsewhereStaysAsItWas) {
  TempDir dir;
  const std::string card = dir.file("out.crd"), earlier = fixture("session-options.card");
  write_file(card, earlier);
  HANDLE held = CreateFileA(card.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RunResult r = logcard({kFixtures + "session.log", card});
  CloseHandle(held);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, fixture("banner.stderr") + ">>>++>>" + perror_line("Can't write output file", "Permission denied"));
  EXPECT_EQ(read_file(card), earlier);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.crd"});
}
#endif

// 40000 is above 32767, the largest signed 16-bit value; a counter of that size would wrap to
// -25536 in the summary.
TEST(Logcard, CountsBeyondSixteenBits) {
  TempDir dir;
  write_file(dir.file("big.log"), back_to_back_notes(40000));
  RunResult r = logcard({dir.file("big.log"), dir.file("big.card")});
  EXPECT_EQ(r.status, 0);
  // "\n40000 個のメッセージを処理しました。\n"
  const std::string summary =
      "\r\n40000 \x8c\xc2\x82\xcc\x83\x81\x83" "b\x83Z\x81[\x83W\x82\xf0\x8f\x88\x97\x9d\x82\xb5\x82\xdc\x82\xb5"
      "\x82\xbd\x81" "B\r\n";
  EXPECT_EQ(r.errors, fixture("banner.stderr") + std::string(40000, '>') + summary);
  // The literal is split between "\x97" and "BAS" because B and A are hexadecimal digits and would
  // be read as part of the escape. "RES" needs no split, as R is not one.
  const std::string one_card = testing_support::crlf(
      "#S\n#K0001\x81\x97" "BAS\n#K0000\x81\x97RES\n#KPCOM01\x81\x97JUMP\n#Kt\x81\x97TITLE\n"
      "#Kt\x81\x97SUBJECT\n#KPXA01234\x81\x97ID\n#K\x81\x97HANDLE\n#K1993/12/05\n"
      "#TPCOM01 [0001]:t                                       [0000]\n[ BASENOTE ] 0001\nTitle: t\n"
      "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\n#E\n\n");
  std::string card = read_file(dir.file("big.card"));
  // The notes are all alike, so the exact size with the first and last card stands for the whole
  // file, and a failure does not print megabytes.
  EXPECT_EQ(card.size(), 40000 * one_card.size());
  EXPECT_EQ(card.substr(0, one_card.size()), one_card);
  EXPECT_EQ(card.substr(card.size() - one_card.size()), one_card);
}

// Opening the card file for writing empties it, so logcard has to notice when it is also the log
// or a lookup list. The rows reach the same file by the same name, a hard link and symbolic links,
// which comparing names alone would miss.
TEST(Logcard, RefusesToEmptyAnInput) {
  TempDir dir;
  const std::string log = dir.file("log.txt"), handles = dir.file("h.txt");
  const std::string log_bytes = fixture("session.log"), handle_bytes = "PXA01234 Taro\r\n";
  write_file(log, log_bytes);
  write_file(handles, handle_bytes);
  ::link(log.c_str(), dir.file("hard").c_str());
  ::symlink(log.c_str(), dir.file("sym").c_str());
  ::symlink(handles.c_str(), dir.file("hsym").c_str());
  // This text separates the refusal of a file the run also reads from that of a file that is no
  // card file, which has its own message. The list here does not start with "#S" either, yet this
  // is the message expected.
  const std::string refused = perror_line("Can't open output file", "Invalid argument");
  // "\n無効なオプション 1 を無視します。\n"
  const std::string invalid_x1 =
      "\r\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 1 \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc"
      "\x82\xb7\x81" "B\r\n";
  // In the row with /X1 the complaint about the option comes before the refusal, so options are
  // scanned before the card file is opened. In the last row other.txt does not exist, yet the
  // refusal comes out and no option file error.
  const struct {
    std::vector<std::string> args;
    std::string errors;
    bool symlink = false;
  } cases[] = {
      {{log, log}, refused},
      {{log, dir.file("hard")}, refused},
      {{dir.file("sym"), log}, refused, true},
      {{log, handles, "/H" + handles}, refused},
      {{log, dir.file("hsym"), "/X1", "/B" + handles}, invalid_x1 + refused, true},
      {{log, handles, "/Hother.txt", "/H" + dir.file("hsym")}, refused, true},
  };
  for (const auto& c : cases) {
    if (testing_support::kWindows && c.symlink) continue;  // no symbolic links there
    RunResult r = logcard(c.args);
    EXPECT_EQ(r.status, 2) << c.args[1];
    EXPECT_EQ(r.errors, c.errors) << c.args[1];
    // Both files are compared after every row, since the rows share them and damage from one would
    // spoil the next.
    EXPECT_EQ(read_file(log), log_bytes);
    EXPECT_EQ(read_file(handles), handle_bytes);
  }

  // A card file the run itself created is not left behind.
  const std::string fresh = dir.file("new.txt");
  // The name does not exist until logcard opens its card file, and only then is it the same file
  // as the /H list. The refusal must therefore also undo the creation.
  RunResult r = logcard({log, fresh, "/H" + fresh});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.errors, refused);
  EXPECT_FALSE(file_exists(fresh));
}

// `logcard my1.crd my1.log`: the log named second is no card file, and
// neither file loses a byte; the option scan still comes first.
TEST(Logcard, RefusesAFileThatIsNoCardFile) {
  TempDir dir;
  const std::string log = dir.file("my1.log"), card = dir.file("my1.crd");
  write_file(log, fixture("session.log"));
  write_file(card, fixture("session.card"));
  if (testing_support::kWindows) {
    ::link(log.c_str(), dir.file("link").c_str());  // the other name Windows has
  } else {
    ::symlink(log.c_str(), dir.file("link").c_str());
  }
  const std::string invalid_x =
      "\r\n\x96\xb3\x8c\xf8\x82\xc8\x83I\x83v\x83V\x83\x87\x83\x93 x \x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc"
      "\x82\xb7\x81" "B\r\n";  // "\n無効なオプション x を無視します。\n"
  // The message repeats the name as it was typed, so through the link it names the link and not
  // the log behind it.
  for (const std::string& target : {log, dir.file("link")}) {
    RunResult r = logcard({card, target, "/Xx"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, invalid_x + "Can't open output file: " + target + " is not a card file\r\n");
    EXPECT_EQ(read_file(log), fixture("session.log"));
    EXPECT_EQ(read_file(card), fixture("session.card"));
  }

  // Only the first line of a card file counts, exactly.
  const struct {
    std::string head;
    bool card_file;
  } heads[] = {
      {"#S\r\n", true}, {"#S\n#Tx\n", true}, {"", true}, {"#S", false}, {"#S\r", false},
      {"#Sx\r\n", false}, {"#s\r\n", false}, {"\r\n#S\r\n", false}, {std::string(1, '\0'), false},
  };
  for (const auto& c : heads) {
    write_file(dir.file("old"), c.head);
    RunResult r = logcard({log, dir.file("old")});
    if (c.card_file) {
      EXPECT_EQ(r.status, 0) << c.head;
      // The whole file is compared, so that an accepted head such as "#S\n#Tx\n" leaves no trace
      // in the new cards.
      EXPECT_EQ(read_file(dir.file("old")), fixture("session.card")) << c.head;
    } else {
      EXPECT_EQ(r.status, 2) << c.head;
      EXPECT_EQ(read_file(dir.file("old")), c.head);
    }
  }
}

// The head lines of every card in `card`: "#S" up to and with the "#T" line.
std::vector<std::string> card_heads(const std::string& card) {
  std::vector<std::string> lines;
  bool in_head = false;
  for (size_t at = 0; at < card.size();) {
    // Splits at CR LF only. A lone CR stays inside its line, and a value that kept a CR at its end
    // would show it there and fail the comparison.
    size_t end = card.find("\r\n", at);
    if (end == std::string::npos) end = card.size();
    std::string line = card.substr(at, end - at);
    if (line == "#S") in_head = true;
    // Stored before the "#T" check, so that this line still belongs to the head; the copied
    // message text after it is skipped until the next "#S".
    if (in_head) lines.push_back(line);
    if (line.rfind("#T", 0) == 0) in_head = false;
    // May step past the end of the text after an unfinished last line, which ends the loop.
    at = end + 2;
  }
  return lines;
}

// Fields that nothing stops before the line end ("(SIG01" without its ")", a
// sender without a handle), and lines and list values that end in CR CR LF:
// every value ends at its line's end, is looked up so, and no head line of
// a card breaks in two.
TEST(Logcard, NoCardLineBreaksInTwo) {
  TempDir dir;
  write_file(dir.file("a.log"),
             "Note 0123  93/12/05 22:10  (SIG01\r\n[ BASENOTE ] 0123\r\nTitle: trip\r\r\n"
             "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\r\nbody\r\nOPEN>\r\n"
             "Note 0124  93/12/05 22:10  (SIG01\r\n[ RES 0001 ] 0123\r\nTitle: t\rrip\r\n"
             "Subject: Re: trip\r\r\nSize 1 bytes Date: Sun 12/05/93 From: PXB00042 (Ha\rnako\r)\r\nOPEN>\r\n"
             "Sender : PXA01234\r\nDate   : 93/12/05 22:10\r\r\nTo     : PXB00042\r\n"
             "Subject: hello\r\r\nmail body\r\n");
  write_file(dir.file("h.txt"), "PXA01234 Taro\r\r\n");
  write_file(dir.file("f.txt"), "SIG01 Travel\r\r\n");
  RunResult r = logcard({dir.file("a.log"), dir.file("c.crd"), "/H" + dir.file("h.txt"), "/B" + dir.file("f.txt")});
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::string card = read_file(dir.file("c.crd"));
  const std::string at = "\x81\x97";  // "＠"
  const std::vector<std::string> expected = {
      "#S", "#K0123" + at + "BAS", "#K0000" + at + "RES", "#KSIG01" + at + "JUMP",
      "#KTravel" + at + "\x89\xef\x8b" "c\x8e\xba", "#Ktrip" + at + "TITLE", "#Ktrip" + at + "SUBJECT",
      "#KPXA01234" + at + "ID", "#KTaro" + at + "HANDLE", "#K1993/12/05",
      "#TSIG01 [0123]:trip" + std::string(36, ' ') + "[0000]",
      "#S", "#K0124" + at + "BAS", "#K0001" + at + "RES", "#KSIG01" + at + "JUMP",
      "#KTravel" + at + "\x89\xef\x8b" "c\x8e\xba", "#Kt\rrip" + at + "TITLE", "#KRe: trip" + at + "SUBJECT",
      "#KPXB00042" + at + "ID", "#KHa\rnako" + at + "HANDLE", "#K1993/12/05",
      "#TSIG01 [0124]:Re: trip" + std::string(32, ' ') + "[0001]",
      "#S", "#KMAIL" + at + "JUMP", "#Khello" + at + "TITLE", "#KPXA01234" + at + "ID", "#K" + at + "HANDLE",
      "#K1993/12/05", "#K22:10", "#TFROM PXA01234 :hello",
  };
  EXPECT_EQ(card_heads(card), expected);
  // The copied header lines keep their bytes.
  EXPECT_NE(card.find("\r\nTitle: trip\r\r\nSize 1 bytes"), std::string::npos);
}

#ifdef _WIN32
TEST(Logcard, WritesIntoAFifo) {
  POSIX_ONLY("FIFOs");
}
#else
// A FIFO is written as before: it has no head to look at.
TEST(Logcard, WritesIntoAFifo) {
  TempDir dir;
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // keeps logcard's open from waiting
  ASSERT_GE(reader, 0);
  RunResult r = logcard({kFixtures + "mail-only.log", fifo});
  EXPECT_EQ(r.status, 0);
  char bytes[4096];
  ssize_t n = ::read(reader, bytes, sizeof bytes);
  ::close(reader);
  EXPECT_EQ(std::string(bytes, n > 0 ? static_cast<size_t>(n) : 0), fixture("mail-only.card"));
}
#endif

#ifdef _WIN32
// NUL, the null device there, takes the cards and is never removed.
TEST(Logcard, NoCardLeavesADeviceOrALinkAsItWas) {
  for (const char* null_device : {"NUL", "nul"}) {
    RunResult null_run = logcard({kFixtures + "nothing.log", null_device});
    EXPECT_EQ(null_run.status, 0);
    RunResult converted = logcard({kFixtures + "session.log", null_device});
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.errors, fixture("session.stderr"));
  }
}
#else
TEST(Logcard, NoCardLeavesADeviceOrALinkAsItWas) {
  RunResult null_run = logcard({kFixtures + "nothing.log", "/dev/null"});
  EXPECT_EQ(null_run.status, 0);
  EXPECT_TRUE(is_char_device("/dev/null"));

  // The link and its target stay as they were.
  TempDir dir;
  write_file(dir.file("target"), "#S\nold cards\n");
  ::symlink(dir.file("target").c_str(), dir.file("link").c_str());
  RunResult link_run = logcard({kFixtures + "nothing.log", dir.file("link")});
  EXPECT_EQ(link_run.status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link")));
  EXPECT_EQ(read_file(dir.file("target")), "#S\nold cards\n");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"link", "target"}));

  RunResult converted = logcard({kFixtures + "session.log", "/dev/null"});
  EXPECT_EQ(converted.status, 0);
  EXPECT_EQ(converted.errors, fixture("session.stderr"));
  EXPECT_TRUE(is_char_device("/dev/null"));
}

#endif

}  // namespace
