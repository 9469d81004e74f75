// The fast path over plain lines against the line read alone: the same card
// file and the same messages, on generated logs and on random ones made of
// the bytes and line beginnings that matter.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "logcard/line_loop.h"
#include "random_log.h"
#include "test_support.h"

using namespace logcard;

using testing_support::TempDir;

namespace {

// The defaulted comparison takes in the stop value too, so two runs that write the same bytes but
// end differently still count as unequal.
struct Result {
  std::string card, errors;
  Stop stop;
  bool operator==(const Result&) const = default;
};

Result convert(const std::string& log_path, bool line_by_line, bool subjectless) {
  TempDir dir;
  // A new directory for each call means both outputs start empty, though they are opened without
  // O_TRUNC.
  std::string card = dir.file("card"), errors = dir.file("err");
  Result result;
  {
    InputStream in(::open(log_path.c_str(), O_RDONLY), StreamMode::text);
    OutputStream out(::open(card.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    OutputStream err(::open(errors.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    LogcardRun run(in, out, err);
    run.options.subjectless = subjectless;
    // The policy is the one setting that differs between the two runs being compared.
    result.stop = convert_log(run, line_by_line ? SkipPolicy::none : SkipPolicy::plain_lines);
  }
  // Read back only after the block above has destroyed the streams, so nothing their destructors
  // write is missed.
  result.card = testing_support::read_file(card);
  result.errors = testing_support::read_file(errors);
  return result;
}

void expect_same_both_ways(const std::string& log, const std::string& what) {
  TempDir dir;
  std::string path = dir.file("log");
  testing_support::write_file(path, log);
  for (bool subjectless : {false, true}) {
    Result reference = convert(path, true, subjectless);
    Result fast = convert(path, false, subjectless);
    // EXPECT rather than ASSERT, so a mismatch without subjectless still lets the second setting
    // run.
    EXPECT_TRUE(fast == reference) << what << (subjectless ? " /N" : "");
  }
}

TEST(FastPath, GivesTheLineReadsCardsOnGeneratedLogs) {
  for (const char* kind : {"messages", "mixed"}) {
    for (int seed = 1; seed <= 3; ++seed) {
      TempDir dir;
      auto made = testing_support::run(GENLOG_PATH, {"--size", "300K", "--seed", std::to_string(seed), "--kind", kind});
      ASSERT_EQ(made.status, 0);
      // Two conversions of an empty log would agree and prove nothing, so a short output fails
      // here.
      ASSERT_GT(made.output.size(), 200000u);
      expect_same_both_ways(made.output, std::string(kind) + " seed " + std::to_string(seed));
    }
  }
}

TEST(FastPath, GivesTheLineReadsCardsOnRandomLogs) {
  // 40 logs, each converted four times: two policies by two subjectless settings, 160 runs.
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    expect_same_both_ways(testing_support::random_log(seed, 100000), "random seed " + std::to_string(seed));
  }
}

}  // namespace
