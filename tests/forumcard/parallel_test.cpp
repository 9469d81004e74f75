// Converting in stretches on several threads against the line loop alone:
// the same card file and the same outcome, with stretches from a few bytes
// (long lines run through many) to many lines long.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/sysio.h"
#include "forumcard/forum_loop.h"
#include "forumcard/parallel.h"
#include "random_log.h"
#include "test_support.h"

using namespace forumcard;

using testing_support::TempDir;

namespace {

struct Result {
  std::string cards;
  ForumEnd end = ForumEnd::done;
  int error = 0;
  bool operator==(const Result&) const = default;
};

// The loop alone (`plan` null) or in stretches; `arm` runs just before.
Result convert(const std::string& log_path, const StretchPlan* plan, void (*arm)() = [] {}) {
  TempDir dir;
  std::string cards = dir.file("cards");
  Result result;
  {
    int log_fd = ::open(log_path.c_str(), O_RDONLY);
    InputStream log(log_fd, StreamMode::text);
    OutputStream out(::open(cards.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    ForumRun run{log, out, {}, {}};
    arm();
    ForumOutcome outcome = plan ? convert_forum_log_in_parallel(run, *plan) : convert_forum_log(run, SkipPolicy::plain_lines);
    sys::clear_fault();
    result.end = outcome.end;
    result.error = outcome.error;
  }
  result.cards = testing_support::read_file(cards);
  return result;
}

void expect_same_in_stretches(const std::string& log, const std::string& what) {
  TempDir dir;
  std::string path = dir.file("log");
  testing_support::write_file(path, log);
  Result reference = convert(path, nullptr);
  for (uint64_t stretch : {61u, 1000u, 8192u}) {
    for (unsigned helpers : {1u, 3u}) {
      StretchPlan plan{log.size(), stretch, helpers};
      EXPECT_TRUE(convert(path, &plan) == reference) << what << ", stretches of " << stretch << ", " << helpers;
    }
  }
}

TEST(ForumParallel, GivesTheLoopsCards) {
  for (int seed = 1; seed <= 2; ++seed) {
    auto made = testing_support::run(GENLOG_PATH, {"--size", "200K", "--seed", std::to_string(seed), "--kind", "mixed"});
    ASSERT_EQ(made.status, 0);
    expect_same_in_stretches(made.output, "generated seed " + std::to_string(seed));
  }
  // Index lines whole and cut at a piece, long lines, lone CRs and LFs, and
  // now and then a Ctrl-Z, which ends the log in whichever stretch it is.
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::string log = testing_support::random_log(seed, 40000);
    for (size_t at = 0; (at = log.find('\n', at + 500)) != std::string::npos;) log.insert(at + 1, "[ INDEX ] Forum (AB)\r\n");
    expect_same_in_stretches(log, "random seed " + std::to_string(seed));
  }
  expect_same_in_stretches(std::string(50000, 'x') + "\r\n[ INDEX ] T (C)\r\n", "a long line");
  // Index lines as the second piece of long lines: stretches inside a line
  // hold no line start and give nothing.
  std::string pieces;
  while (pieces.size() < 60000) pieces += std::string(255, 'x') + "[ INDEX ] T (C)\r\n";
  expect_same_in_stretches(pieces, "index lines after 255 bytes");
  // A Ctrl-Z ends the log, whatever follows it.
  std::string cut = pieces.substr(0, 30000) + '\x1a' + pieces;
  expect_same_in_stretches(cut, "a Ctrl-Z half way");
}

// A failed read ends the run after the cards of the lines before it (which
// read fails depends on the threads); a failed write of the card file ends it
// with the write's reason.
TEST(ForumParallel, FailuresEndTheRunAfterTheCardsBeforeThem) {
  TempDir dir;
  std::string path = dir.file("log");
  auto made = testing_support::run(GENLOG_PATH, {"--size", "200K", "--seed", "3", "--kind", "mixed"});
  ASSERT_EQ(made.status, 0);
  testing_support::write_file(path, made.output);
  Result whole = convert(path, nullptr);
  StretchPlan plan{made.output.size(), 8192, 3};
  static unsigned long nth;
  for (nth = 1; nth <= 25; nth += 4) {
    Result failed = convert(path, &plan, [] { sys::inject_fault(sys::Call::read, nth, EIO); });
    EXPECT_EQ(failed.end, ForumEnd::read_failed) << "read " << nth;
    EXPECT_LE(failed.cards.size(), whole.cards.size());
    EXPECT_EQ(whole.cards.compare(0, failed.cards.size(), failed.cards), 0) << "read " << nth;
  }
  // Enough cards to fill the card file's buffer before the end.
  std::string pages;
  while (pages.size() < 200000) pages += "[ INDEX ] Forum (AB)\r\nline\r\n";
  testing_support::write_file(path, pages);
  int log_fd = ::open(path.c_str(), O_RDONLY);
  InputStream log(log_fd, StreamMode::text);
  OutputStream out(::open("/dev/full", O_WRONLY), StreamMode::text);
  ForumRun run{log, out, {}, {}};
  StretchPlan pages_plan{pages.size(), 8192, 3};
  ForumOutcome outcome = convert_forum_log_in_parallel(run, pages_plan);
  EXPECT_EQ(outcome.end, ForumEnd::write_failed);
  EXPECT_EQ(outcome.error, ENOSPC);
}

}  // namespace
