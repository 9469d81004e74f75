// The fast path over plain lines against the line read alone: the same card
// file from generated logs and from random ones made of the bytes and line
// beginnings that matter (index lines among them, whole and cut at a piece).
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "forumcard/forum_loop.h"
#include "random_log.h"
#include "test_support.h"

using namespace forumcard;

using testing_support::TempDir;

namespace {

std::string convert(const std::string& log_path, bool line_by_line) {
  TempDir dir;
  std::string card = dir.file("card");
  {
    InputStream log(::open(log_path.c_str(), O_RDONLY), StreamMode::text);
    OutputStream cards(::open(card.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    ForumRun run{log, cards, {}, {}};
    EXPECT_EQ(convert_forum_log(run, line_by_line ? SkipPolicy::none : SkipPolicy::plain_lines).end, ForumEnd::done);
  }
  return testing_support::read_file(card);
}

void expect_same_both_ways(const std::string& log, const std::string& what) {
  TempDir dir;
  std::string path = dir.file("log");
  testing_support::write_file(path, log);
  std::string reference = convert(path, true);
  EXPECT_EQ(convert(path, false), reference) << what;
}

TEST(FastPath, GivesTheLineReadsCards) {
  for (int seed = 1; seed <= 3; ++seed) {
    auto made = testing_support::run(GENLOG_PATH, {"--size", "300K", "--seed", std::to_string(seed)});
    ASSERT_EQ(made.status, 0);
    expect_same_both_ways(made.output, "generated seed " + std::to_string(seed));
  }
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    expect_same_both_ways(testing_support::random_log(seed, 100000), "random seed " + std::to_string(seed));
  }
}

}  // namespace
