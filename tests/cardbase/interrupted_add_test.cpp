// An add killed part way, two adds at once, and an add that waits for
// another writer: the archive stays sound and each card file is wholly in
// or not at all. POSIX only: the adds are child processes killed by signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cardbase/sqlite.h"
#include "test_support.h"
#include "whole_files.h"

using cardbase::Database;
using testing_support::TempDir;
using whole_files::check_whole_files;
using whole_files::Files;
using whole_files::kCardsPerFile;
using whole_files::kFiles;

extern char** environ;

namespace {

pid_t start_add(const std::string& archive, const std::vector<std::string>& files) {
  std::vector<std::string> args = {CARDBASE_PATH, "add", archive};
  args.insert(args.end(), files.begin(), files.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execve(CARDBASE_PATH, argv.data(), environ);
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(InterruptedAdd, KilledAtRandomPointsLeavesEachFileWhollyInOrOut) {
  Files files;
  // How long a whole add takes here, so that the kills fall across it.
  auto started = std::chrono::steady_clock::now();
  {
    TempDir dir;
    ASSERT_EQ(wait_for(start_add(dir.file("a.db"), files.names)), 0);
  }
  auto whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  std::mt19937 random(20261230);  // the same points on every run
  std::uniform_int_distribution<long long> point(0, whole.count() * 11 / 10);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    std::string archive = dir.file("a.db");
    pid_t pid = start_add(archive, files.names);
    std::this_thread::sleep_for(std::chrono::microseconds(point(random)));
    kill(pid, SIGKILL);
    wait_for(pid);
    check_whole_files(archive);
    // The archive goes on: the same add again brings in what was missing.
    EXPECT_EQ(wait_for(start_add(archive, files.names)), 0);
    EXPECT_EQ(check_whole_files(archive), kFiles);
  }
}

// A file size limit makes the archive's writes fail as a full disk does:
// the file being added is left out whole, those before it stay, the rest
// are not tried.
TEST(InterruptedAdd, AFailedArchiveWriteLeavesTheFileOut) {
  Files files;
  TempDir dir;
  std::string archive = dir.file("a.db");
  ASSERT_EQ(wait_for(start_add(archive, {files.names[0]})), 0);
  testing_support::RunResult r = testing_support::run(
      "/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 256; exec \"$0\" \"$@\"", CARDBASE_PATH, "add", archive,
                  files.names[0], files.names[1], files.names[2]});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.errors, "Error: " + archive + ": disk I/O error\ncards added: 0, already there: " +
                          std::to_string(kCardsPerFile) + ", left out: 0\n");
  EXPECT_EQ(check_whole_files(archive), 1);
}

TEST(InterruptedAdd, TwoAddsAtOnceLoseNothing) {
  Files files;
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    std::string archive = dir.file("a.db");
    // Both make the archive; one file in both runs.
    pid_t first = start_add(archive, {files.names[0], files.names[1], files.names[2]});
    pid_t second = start_add(archive, {files.names[3], files.names[2]});
    EXPECT_EQ(wait_for(first), 0);
    EXPECT_EQ(wait_for(second), 0);
    EXPECT_EQ(check_whole_files(archive), kFiles);
  }
}

TEST(InterruptedAdd, WaitsForAnotherWriterAndSaysSoAtATerminal) {
  Files files;
  TempDir dir;
  std::string archive = dir.file("a.db");
  ASSERT_EQ(wait_for(start_add(archive, {files.names[0]})), 0);
  for (auto channel : {testing_support::ErrorChannel::terminal, testing_support::ErrorChannel::pipe}) {
    bool terminal = channel == testing_support::ErrorChannel::terminal;
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    Database holder(archive, Database::Open::existing);
    auto lock = std::make_unique<cardbase::Transaction>(holder);  // the write lock, held
    std::thread release([&lock] {
      std::this_thread::sleep_for(std::chrono::milliseconds(700));
      lock->commit();
    });
    std::string file = files.names[terminal ? 1 : 2];
    testing_support::RunResult r =
        testing_support::run_with_errors_on(channel, CARDBASE_PATH, {"add", archive, file}, {"LC_ALL=C"});
    release.join();
    EXPECT_EQ(r.status, 0) << r.errors;
    std::string totals = "cards added: " + std::to_string(kCardsPerFile) + ", already there: 0, left out: 0\n";
    if (terminal) {
      // The wait is told before the status line starts, and the line ends
      // with the file's count.
      EXPECT_TRUE(r.errors.starts_with("Waiting for another cardbase to finish writing " + archive + "...\n\r" +
                                       file + ": "))
          << r.errors;
      std::string last = "\r" + file + ": " + std::to_string(kCardsPerFile) + " cards\x1b[K\n";
      EXPECT_TRUE(r.errors.ends_with(last + totals)) << r.errors.substr(r.errors.size() - 200);
    } else {
      EXPECT_EQ(r.errors, totals);
    }
  }
  EXPECT_EQ(check_whole_files(archive), 3);
}

}  // namespace
