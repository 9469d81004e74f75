// Adds side by side on Windows, where the POSIX tests' forked children are
// not to be had: each add a program of its own, started from a thread of
// the test, and SQLite's locks are Windows' own.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "whole_files.h"

using testing_support::TempDir;
using whole_files::check_whole_files;
using whole_files::Files;
using whole_files::kFiles;

namespace {

TEST(ConcurrentAdd, TwoAddsAtOnceLoseNothing) {
  Files files;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TempDir dir;
    std::string archive = dir.file("a.db");
    // Both make the archive; one file in both runs.
    testing_support::RunResult first, second;
    std::thread other([&] {
      first = testing_support::run(CARDBASE_PATH, {"add", archive, files.names[0], files.names[1], files.names[2]});
    });
    second = testing_support::run(CARDBASE_PATH, {"add", archive, files.names[3], files.names[2]});
    other.join();
    EXPECT_EQ(first.status, 0) << first.errors;
    EXPECT_EQ(second.status, 0) << second.errors;
    EXPECT_EQ(check_whole_files(archive), kFiles);
  }
}

}  // namespace
