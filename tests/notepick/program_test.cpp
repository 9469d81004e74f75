// The built program on fixture logs: output bytes, messages, exit statuses and
// which files remain.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "note_logs.h"
#include "test_support.h"
#include "workspace.h"

using namespace notepick_test;
using testing_support::crlf;
using Names = std::vector<std::string>;

namespace {

const std::string kBanner = "notepick Version 0.1 (collects the base notes of BBS logs)\r\n";
const std::string kFound = " \x8c\x8f\x94\xad\x8c\xa9\r\n";                              // " 件発見"
const std::string kSorting = "\x83\\\x81[\x83g\x92\x86\x82\xc5\x82\xb7\x81" "B\r\n";        // "ソート中です。"
const std::string kRemoving =                                                             // "重複BaseNoteを削除します。"
    "\x8f" "d\x95\xa1" "BaseNote\x82\xf0\x8d\xed\x8f\x9c\x82\xb5\x82\xdc\x82\xb7\x81" "B\r\n";
const std::string kUpdated = "\x82\xf0\x8dX\x90V\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\r\n";  // "を更新しました。"

// An earlier run's output: a base-note file, which a run may replace.
const std::string kOldOutput = note_text(1, "OLD", 1, "an earlier run's note\r\n");

std::string updated(const std::string& output) { return output + kUpdated; }

// The fixture logs hold notes in two forums, duplicates with markers 3 and 5
// and with equal markers in A.LOG and B.LOG, a body of length 0, NUL bytes in a
// title and a body, lines of over 255 bytes, stray Note lines and a note cut
// short by the end of its log.
TEST(Program, WritesEachBaseNoteOnceInOrderByteForByte) {
  Workspace ws;
  for (const char* log : {"A.LOG", "B.LOG", "C.LOG"}) ws.put_fixture(log);
  auto r = ws.run({"A.LOG", "B.LOG", "C.LOG", "BASE.TXT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.errors, kBanner + "A.LOG >>> 3" + kFound + "B.LOG >>>>> 8" + kFound + "C.LOG > 9" + kFound +
                          kSorting + kRemoving + updated("BASE.TXT"));
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ws.read("BASE.TXT"), fixture("BASE.TXT"));
  EXPECT_EQ(ws.files(), (Names{"A.LOG", "B.LOG", "BASE.TXT", "C.LOG"}));
  EXPECT_EQ(ws.temp_files(), Names{});
}

TEST(Program, OutputThatIsOneOfTheLogsKeepsItsNotesAndGainsTheNewOnes) {
  Workspace ws;
  ws.put_fixture("BASE.TXT");
  std::string fresh = note_text(1, "AAA", 1, "a new thread\r\n");
  std::string newer = note_text(12, "PCOM01", 9, "a later capture of an old note\r\n");
  ws.put("NEW.LOG", "menu\r\n" + newer + fresh + "bye\r\n");
  auto r = ws.run({"NEW.LOG", "BASE.TXT", "BASE.TXT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  // Note 12 of PCOM01 stands second in the old file; marker 9 replaces it.
  std::string old = fixture("BASE.TXT");
  size_t second = old.find("Note 0012");
  size_t third = old.find("Note", second + 1);
  ASSERT_NE(third, std::string::npos);
  EXPECT_EQ(ws.read("BASE.TXT"), fresh + old.substr(0, second) + newer + old.substr(third));
  EXPECT_EQ(ws.temp_files(), Names{});

  // Run again over its own output alone: nothing changes.
  std::string once = ws.read("BASE.TXT");
  r = ws.run({"BASE.TXT", "BASE.TXT"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ws.read("BASE.TXT"), once);
}

// `notepick notes.txt a.log b.log`: the output named last is a log that is
// no log of the run. It is refused before any log is scanned, and no file
// changes.
TEST(Program, AnOutputThatIsNoBaseNoteFileIsRefused) {
  Workspace ws;
  ws.put_fixture("BASE.TXT");
  ws.put("a.log", fixture("A.LOG"));
  ws.put("b.log", fixture("B.LOG"));
  auto r = ws.run({"BASE.TXT", "a.log", "b.log"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors, kBanner + "Error :b.log is not a base-note file \r\n");
  EXPECT_EQ(ws.read("BASE.TXT"), fixture("BASE.TXT"));
  EXPECT_EQ(ws.read("a.log"), fixture("A.LOG"));
  EXPECT_EQ(ws.read("b.log"), fixture("B.LOG"));
  EXPECT_EQ(ws.files(), (Names{"BASE.TXT", "a.log", "b.log"}));
  EXPECT_EQ(ws.temp_files(), Names{});

  // Only line ends may stand outside the notes, each note as far as its copy
  // would reach: four lines, its body, two more lines.
  const std::string note = note_text(5, "ABC", 1, "body\r\n");
  const struct {
    std::string old_output;
    bool replaced;
  } cases[] = {
      {"", true},
      {"\r\n\n\r", true},
      {note, true},
      {"\r\n" + note + "\r\n\r\n" + note, true},
      {note.substr(0, note.size() - 3), true},  // cut short inside its last line
      {note + "x", false},
      {"menu\r\n" + note, false},
      {"Note 0005 (ABC)\r\n", false},         // a Note line alone is no note
      {std::string(1, '\0'), false},
      // A trailing line of 300 bytes: its copy takes one line read of 255.
      {note.substr(0, note.size() - 7) + std::string(300, 'P') + "\r\n", false},
      {note.substr(0, note.size() - 7) + std::string(255, 'P') + "\r\n", true},
  };
  for (const auto& c : cases) {
    ws.put("OUT", c.old_output);
    r = ws.run({"a.log", "OUT"});
    if (c.replaced) {
      EXPECT_EQ(r.status, 0) << c.old_output;
      EXPECT_EQ(ws.read("OUT"), fixture("A_ONLY.TXT")) << c.old_output;
    } else {
      EXPECT_EQ(r.status, 255) << c.old_output;
      EXPECT_EQ(r.errors, kBanner + "Error :OUT is not a base-note file \r\n");
      EXPECT_EQ(ws.read("OUT"), c.old_output);
    }
  }

  // The output is one of the logs under another name: read, as before.
  if (testing_support::kWindows) {
    ASSERT_EQ(::link(ws.path("b.log").c_str(), ws.path("link").c_str()), 0);
  } else {
    ASSERT_EQ(::symlink("b.log", ws.path("link").c_str()), 0);
  }
  r = ws.run({"a.log", "b.log", "link"});
  EXPECT_EQ(r.status, 0) << r.errors;
  // A hard link's other name keeps the old file when the output's name is replaced.
  EXPECT_EQ(ws.read(testing_support::kWindows ? "link" : "b.log").substr(0, 4), "Note");
}

// Every output notepick writes is a base-note file that gives all its notes
// when it is read again: collected again into another file it is copied
// byte for byte, and it may be replaced as an output that is no log.
TEST(Program, AnOutputGivesAllItsNotesWhenReadAgain) {
  Workspace ws;
  ws.put_fixture("BASE.TXT");
  auto r = ws.run({"BASE.TXT", "COPY.TXT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("COPY.TXT"), fixture("BASE.TXT"));

  for (const char* log : {"A.LOG", "B.LOG", "C.LOG"}) ws.put_fixture(log);
  r = ws.run({"A.LOG", "B.LOG", "C.LOG", "COPY.TXT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("COPY.TXT"), fixture("BASE.TXT"));

  // A note whose last trailing line is the next message's Note line: the
  // note copied after it is found again all the same.
  const std::string first = note_text(1, "AAA", 1, "one\r\n");
  const std::string second = note_text(2, "AAA", 1, "two\r\n");
  std::string first_then_note_line = first.substr(0, first.rfind("NEXT>")) + "Note 0009 (AAA)\r\n";
  ws.put("D.LOG", first_then_note_line + "more\r\n" + second);
  r = ws.run({"D.LOG", "D.TXT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("D.TXT"), first_then_note_line + second);
  r = ws.run({"D.TXT", "E.TXT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("E.TXT"), ws.read("D.TXT"));
}

TEST(Program, ALogNamedTwiceOrThroughAQuotedWildcardGivesTheSameNotes) {
  Workspace ws;
  for (const char* log : {"A.LOG", "B.LOG", "C.LOG"}) ws.put_fixture(log);
  auto r = ws.run({"*.LOG", "A.LOG", "C.LOG", "OUT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("OUT"), fixture("BASE.TXT"));
  EXPECT_EQ(r.errors, kBanner + "A.LOG >>> 3" + kFound + "B.LOG >>>>> 8" + kFound + "C.LOG > 9" + kFound +
                          "A.LOG >>> 12" + kFound + "C.LOG > 13" + kFound + kSorting + kRemoving + updated("OUT"));
}

TEST(Program, UsageWhenArgumentsAreMissing) {
  const std::string usage =
      "\r\n" + kBanner +
      "\r\n\tLog file\x82\xa9\x82\xe7" "Base Note\x82\xf0\x94\xb2\x82\xab\x8fo\x82\xb5\x82\xdc\x82\xb7\x81" "B\r\n\r\n"
      "\t\x8eg\x97p\x96@:\r\n\r\n"
      "\t\tA>notepick \x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b [\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b...] "
      "\x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b\r\n\r\n"
      "\t\t [\x83\x8d\x83O\x83t\x83@\x83" "C\x83\x8b]  \x81" "c  1\x82\xc2\x88\xc8\x8f\xe3\x95\xa1\x90\x94\x8ew"
      "\x92\xe8(Wild Card OK) \r\n"
      "\t\t \x8fo\x97\xcd\x83t\x83@\x83" "C\x83\x8b    \x81" "c  \x95K\x82\xb8\x8ew\x92\xe8(\x83\x8d\x83O\x83t"
      "\x83@\x83" "C\x83\x8b\x82\xc6\x93\xaf\x96\xbc\x82\xc5\x82\xe0\x89\xc2\x81j\r\n";
  Workspace ws;
  for (const Names& args : {Names{}, Names{"A.LOG"}, Names{"*.NONE"}}) {
    auto r = ws.run(args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.errors, usage);
  }
}

TEST(Program, NoBaseNoteAnywhereLeavesTheOutputAlone) {
  Workspace ws;
  ws.put("E.LOG", crlf("menu\nNote 0001 (A)\nno marker\n"));
  ws.put("OUT", kOldOutput);
  ASSERT_EQ(::mkdir(ws.path("DIR.LOG").c_str(), 0700), 0);  // a directory log cannot be opened
  auto r = ws.run({"E.LOG", "MISSING", "DIR.LOG", "*.NONE", "E.LOG", "OUT"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors, kBanner + "E.LOG  0" + kFound + "Error :Can't Open MISSING \r\n" +
                          "Error :Can't Open DIR.LOG \r\n" + "Error :Can't Open *.NONE \r\n" + "E.LOG  0" + kFound);
  EXPECT_EQ(ws.read("OUT"), kOldOutput);
  EXPECT_EQ(ws.temp_files(), Names{});
}

TEST(Program, TemporaryNameProblems) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ws.put("OUT", kOldOutput);
  // Every name from TEMP2 to TEMP9999 is taken.
  for (int n = 2; n <= 9999; ++n) testing_support::write_file(ws.tmp.file("TEMP" + std::to_string(n)), "");
  auto r = ws.run({"A.LOG", "OUT"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, kBanner + "A.LOG >>> 3" + kFound + kSorting + "Error :Can't Makan (null) \r\n");
  EXPECT_EQ(ws.read("OUT"), kOldOutput);

  // A temporary directory where no file can be made.
  r = testing_support::run(NOTEPICK_PATH, {"A.LOG", "OUT"}, ws.work.path(), {"TMP=/proc"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors, kBanner + "A.LOG >>> 3" + kFound + kSorting + "Error :Can't Open /proc/TEMP2 \r\n");
  EXPECT_EQ(ws.read("OUT"), kOldOutput);
}

#ifdef _WIN32
// NUL, the null device there, is written directly and stays; no temporary
// file is left. (No device there fills up as /dev/full does.)
TEST(Program, DevicesAreWrittenDirectly) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  for (const char* null_device : {"NUL", "nul"}) {
    auto r = ws.run({"A.LOG", null_device});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find(updated(null_device)), std::string::npos) << r.errors;
    EXPECT_EQ(ws.temp_files(), Names{});
    EXPECT_EQ(ws.files(), Names{"A.LOG"});
  }
}
#else
TEST(Program, DevicesAreWrittenDirectly) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  auto r = ws.run({"A.LOG", "/dev/null"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.errors.find(updated("/dev/null")), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  // In a pipe.
  r = testing_support::run("/bin/sh", {"-c", "\"$0\" A.LOG /dev/stdout | cat > piped", NOTEPICK_PATH},
                           ws.work.path(), {"TMP=" + ws.tmp.path()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ws.read("piped"), fixture("A_ONLY.TXT"));

  r = ws.run({"A.LOG", "/dev/full"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors, kBanner + "A.LOG >>> 3" + kFound + kSorting + kRemoving + "Error :Can't Update /dev/full \r\n");
  EXPECT_EQ(ws.temp_files(), Names{});
}
#endif

#ifdef _WIN32
TEST(Program, ALinkedOutputReplacesTheFileItPointsTo) {
  POSIX_ONLY("symbolic links");
}
#else
TEST(Program, ALinkedOutputReplacesTheFileItPointsTo) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ASSERT_EQ(::mkdir(ws.path("sub").c_str(), 0700), 0);
  ws.put("sub/real.txt", kOldOutput);
  ASSERT_EQ(::symlink("sub/real.txt", ws.path("link1").c_str()), 0);
  ASSERT_EQ(::symlink("link1", ws.path("link2").c_str()), 0);
  ASSERT_EQ(::symlink("new.txt", ws.path("sub/dangling").c_str()), 0);  // relative to sub/
  ASSERT_EQ(::symlink("loop", ws.path("loop").c_str()), 0);

  auto r = ws.run({"A.LOG", "link2"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("sub/real.txt"), fixture("A_ONLY.TXT"));
  char target[64] = {};
  ASSERT_GT(::readlink(ws.path("link2").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "link1");

  r = ws.run({"A.LOG", "sub/dangling"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("sub/new.txt"), fixture("A_ONLY.TXT"));

  r = ws.run({"A.LOG", "loop"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.errors.find("Error :Can't Update loop \r\n"), std::string::npos);
  EXPECT_EQ(ws.files(), (Names{"A.LOG", "link1", "link2", "loop", "sub"}));
  EXPECT_EQ(notepick_test::entries(ws.path("sub")), (Names{"dangling", "new.txt", "real.txt"}));
}
#endif

#ifdef _WIN32
// What Windows keeps of a file instead: its attributes go to the replacement.
TEST(Program, AReplacedOutputKeepsItsAttributes) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  auto r = ws.run({"A.LOG", "OUT"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(file_attributes(ws.path("OUT").c_str()) & kHiddenAttribute, 0u);
  ASSERT_TRUE(set_file_attributes(ws.path("OUT").c_str(), kHiddenAttribute));
  ws.put_fixture("B.LOG");
  r = ws.run({"A.LOG", "B.LOG", "OUT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(ws.read("OUT"), fixture("A_ONLY.TXT"));
  EXPECT_NE(file_attributes(ws.path("OUT").c_str()) & kHiddenAttribute, 0u);
}

TEST(Program, AReplacedOutputKeepsItsModeAndOwnerANewOneFollowsTheUmask) {
  POSIX_ONLY("permission bits, owners or umask");
}
#else
TEST(Program, AReplacedOutputKeepsItsModeAndOwnerANewOneFollowsTheUmask) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ws.put("OUT", kOldOutput);
  ASSERT_EQ(::chmod(ws.path("OUT").c_str(), 0640), 0);
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(ws.path("OUT").c_str(), 1234, 2345), 0);
  }
  auto r = ws.run({"A.LOG", "OUT"});
  EXPECT_EQ(r.status, 0);
  struct stat st;
  ASSERT_EQ(::stat(ws.path("OUT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }

  r = ws.run({"A.LOG", "NEW"});
  EXPECT_EQ(r.status, 0);
  mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(ws.path("NEW").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}
#endif

// Offsets are 64 bits: a note beyond 2 GiB is found and copied from the right place.
TEST(Program, NotesBeyondTwoGibibytes) {
  Workspace ws;
  std::string log = ws.path("BIG.LOG");
  std::string note = note_text(1, "BIG", 1, "far out\r\n");
  int fd = ::open(log.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  const long long far = (1LL << 31) + 1000;  // 64 bits on every system
  ASSERT_EQ(::pwrite(fd, "\r\n", 2, far - 2), 2);  // the zeros before it end in a line of their own
  ASSERT_EQ(::pwrite(fd, note.data(), note.size(), far), static_cast<ssize_t>(note.size()));
  ::close(fd);
  auto r = ws.run({"BIG.LOG", "OUT"});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read("OUT"), note);
}

}  // namespace
