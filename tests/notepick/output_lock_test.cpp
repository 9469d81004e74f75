// Runs that write one output at the same time take turns through the lock
// beside it: no note of either is lost, and a run that waits says so at a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "note_logs.h"
#include "notepick/output_lock.h"
#include "test_support.h"
#include "workspace.h"

using namespace notepick_test;
using Names = std::vector<std::string>;

namespace {

const std::string kOldNote = note_text(1, "OLD", 1, "kept from an earlier run\r\n");

// Notes enough that a run lasts a while, all in the forum `code`.
std::string notes_of(const std::string& code, int count) {
  std::string log = "menu\r\n";
  for (int i = 1; i <= count; ++i) log += note_text(i, code, 1, "note " + std::to_string(i) + " of " + code + "\r\n");
  return log + "bye\r\n";
}

// Two runs, each with the output among its logs (the way one base-note file
// grows), started at once: both succeed and the output holds the old notes and
// those of both logs, exactly as when the runs come one after the other.
TEST(OutputLock, TwoRunsOnOneOutputLoseNothing) {
  Workspace ws;
  ws.put("ONE.LOG", notes_of("ONE", 300));
  ws.put("TWO.LOG", notes_of("TWO", 300));
  ws.put("REF", kOldNote);
  ASSERT_EQ(ws.run({"ONE.LOG", "REF", "REF"}).status, 0);
  ASSERT_EQ(ws.run({"TWO.LOG", "REF", "REF"}).status, 0);
  const std::string both = ws.read("REF");
  ASSERT_NE(both.find("note 300 of ONE"), std::string::npos);
  ASSERT_NE(both.find("note 300 of TWO"), std::string::npos);

  // Process start-up is slow under wine: fewer pairs there.
  const int pairs = testing_support::kWindows ? 5 : 50;
  for (int pair = 0; pair < pairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    ws.put("OUT", kOldNote);
    testing_support::RunResult one, two;
    std::thread first([&] { one = ws.run({"ONE.LOG", "OUT", "OUT"}); });
    two = ws.run({"TWO.LOG", "OUT", "OUT"});
    first.join();
    EXPECT_EQ(one.status, 0) << one.errors;
    EXPECT_EQ(two.status, 0) << two.errors;
    ASSERT_EQ(ws.read("OUT"), both);
  }
  EXPECT_TRUE(testing_support::file_exists(ws.path(".OUT.npk-lock")));  // left for the next run
  EXPECT_EQ(ws.temp_files(), Names{});
}

TEST(OutputLock, NoLockNoRun) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ws.put("OUT", kOldNote);
  ASSERT_EQ(::mkdir(ws.path(".OUT.npk-lock").c_str(), 0700), 0);  // a lock file that cannot be opened
  auto r = ws.run({"A.LOG", "OUT"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors, "notepick Version 0.1 (collects the base notes of BBS logs)\r\nError :Can't Update OUT \r\n");
  EXPECT_EQ(ws.read("OUT"), kOldNote);
  EXPECT_EQ(ws.temp_files(), Names{});
}

TEST(OutputLock, TheLockFileStandsBesideTheOutputWithinTheNameLimit) {
  EXPECT_EQ(notepick::lock_file_name("OUT"), ".OUT.npk-lock");
  EXPECT_EQ(notepick::lock_file_name("dir/sub/OUT.TXT"), "dir/sub/.OUT.TXT.npk-lock");
  // "あ" is three bytes of UTF-8: a cut must not fall inside one.
  for (const std::string& stem : {std::string(250, 'n'), std::string(1, 'n') + [] {
                                    std::string s;
                                    for (int i = 0; i < 83; ++i) s += "\xe3\x81\x82";
                                    return s;
                                  }()}) {
    std::string name = notepick::lock_file_name("dir/" + stem);
    std::string base = name.substr(4);
    EXPECT_LE(base.size(), 255u) << name;
    EXPECT_EQ(base.substr(0, 8), "." + stem.substr(0, 7));
    EXPECT_NE(notepick::lock_file_name("dir/" + stem + "x"), name);
    size_t tilde = base.rfind('~');
    ASSERT_NE(tilde, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(base[tilde - 1]) & 0xC0, 0xC0u) << "a character cut short";
    if ((static_cast<unsigned char>(base[tilde - 1]) & 0x80) != 0) {
      EXPECT_EQ((tilde - 2) % 3, 0u);  // whole characters after the first byte
    }
  }

  // An output whose name leaves no room for the lock file's dot and suffix.
  Workspace ws;
  ws.put_fixture("A.LOG");
  std::string long_name(250, 'L');
  auto r = ws.run({"A.LOG", long_name});
  EXPECT_EQ(r.status, 0) << r.errors;
  EXPECT_EQ(ws.read(long_name), notepick_test::fixture("A_ONLY.TXT"));
}

#ifdef _WIN32
TEST(OutputLock, AWaitingRunSaysSoAtATerminal) { POSIX_ONLY("pseudo-terminals or /proc/locks"); }
#else
// Whether /proc/locks shows a process waiting for the lock of the file
// with inode `inode`.
bool someone_waits_for(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string tail = ":" + std::to_string(inode) + " ";
  while (std::getline(locks, line)) {
    if (line.find("->") != std::string::npos && line.find(tail) != std::string::npos) return true;
  }
  return false;
}

// The test holds the output's lock: the run waits until it is given back,
// and only at a terminal says that it waits.
TEST(OutputLock, AWaitingRunSaysSoAtATerminal) {
  for (auto channel : {testing_support::ErrorChannel::terminal, testing_support::ErrorChannel::pipe}) {
    bool terminal = channel == testing_support::ErrorChannel::terminal;
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    Workspace ws;
    ws.put_fixture("A.LOG");
    ws.put("OUT", kOldNote);
    std::string lock = ws.path(".OUT.npk-lock");
    int held = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    struct stat st;
    ASSERT_EQ(::fstat(held, &st), 0);
    testing_support::RunResult r;
    std::thread run([&] {
      r = testing_support::run_with_errors_on(channel, NOTEPICK_PATH, {ws.path("A.LOG"), ws.path("OUT")},
                                              {"TMP=" + ws.tmp.path()});
    });
    bool waited = wait_until([&] { return someone_waits_for(st.st_ino); });
    EXPECT_EQ(ws.read("OUT"), kOldNote);
    ::close(held);
    run.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string line = ws.path("OUT") + ": waiting for another notepick run\r\n";
    const std::string banner = "notepick Version 0.1 (collects the base notes of BBS logs)\r\n";
    ASSERT_EQ(r.errors.substr(0, banner.size()), banner);
    EXPECT_EQ(r.errors.substr(banner.size(), line.size()) == line, terminal) << r.errors;
    EXPECT_EQ(r.errors.find(line, banner.size() + 1), std::string::npos) << "written once";
    EXPECT_EQ(ws.read("OUT"), notepick_test::fixture("A_ONLY.TXT"));
  }
}
#endif

}  // namespace
