// Scanning logs on several threads against scanning them in order: the same
// records, names, count and progress lines, and the same stop where a log
// cannot be opened or read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <tuple>
#include <vector>

#include "common/sysio.h"
#include "notepick/parallel_scan.h"
#include "notepick/scan.h"
#include "random_log.h"
#include "test_support.h"

using namespace notepick;
using testing_support::TempDir;

namespace {

using Fields = std::tuple<uint64_t, uint32_t, int16_t, int16_t, uint16_t, std::string>;

struct Scanned {
  NotepickEnd end = NotepickEnd::done;
  std::vector<Fields> records;
  std::string name;  // of the outcome
  std::vector<std::string> log_names;
  int note_count = 0;
  std::string errors;
  bool operator==(const Scanned&) const = default;
  bool whole() const { return end == NotepickEnd::done; }
};

std::string g_output;  // the output the logs are checked against

// Stands in for the check of the existing output (which root can always
// open): here the output counts as existing.
bool is_output(const std::string& log, const std::string& output) { return log == output && log == g_output; }

// In order (helpers 0) or on helpers; the last name is the output.
Scanned scan(const std::vector<std::string>& names, unsigned helpers) {
  TempDir dir;
  std::string errors = dir.file("err");
  Scanned result;
  {
    OutputStream err(::open(errors.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    NotepickRun run(err);
    NotepickOutcome outcome;
    if (helpers == 0) {
      for (size_t i = 0; i + 1 < names.size() && !outcome.ended(); ++i) {
        ScanResult r = scan_log_file(run, names[i].c_str(), SkipPolicy::plain_lines);
        outcome = scan_outcome(r, names[i]);
        if (r == ScanResult::cannot_open && !is_output(names[i], names.back())) {
          report_notepick_outcome(err, outcome);
          outcome = {};
        }
      }
    } else {
      std::optional<NotepickOutcome> scanned = scan_logs_in_parallel(run, names, helpers, is_output);
      EXPECT_TRUE(scanned.has_value());
      outcome = scanned.value_or(NotepickOutcome{NotepickEnd::no_notes, {}});
    }
    report_notepick_outcome(err, outcome);  // as the run would
    result.end = outcome.end;
    result.name = outcome.name;
    for (const NoteRecord& r : run.records) {
      result.records.emplace_back(r.note_offset, r.log_index, r.base_note_number, r.marker_number, r.body_length,
                                  r.forum_code);
    }
    result.log_names = run.log_names;
    result.note_count = run.note_count;
  }
  result.errors = testing_support::read_file(errors);
  return result;
}

void expect_same_on_helpers(const std::vector<std::string>& names, const char* what) {
  Scanned in_order = scan(names, 0);
  for (unsigned helpers : {1u, 3u, 7u}) EXPECT_TRUE(scan(names, helpers) == in_order) << what << ", " << helpers;
}

class ParallelScan : public testing::Test {
 protected:
  void SetUp() override {
    auto made = testing_support::run(GENLOG_PATH, {"--notepick-logs", "10", "--size-each", "60K", "--dup-share",
                                                   "0.5", "--seed", "5", "--out", dir.path()});
    ASSERT_EQ(made.status, 0) << made.errors;
    for (int i = 1; i <= 10; ++i) logs.push_back(dir.file(i < 10 ? "LOG00" + std::to_string(i) + ".LOG" : "LOG010.LOG"));
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      logs.push_back(dir.file("R" + std::to_string(seed) + ".LOG"));
      testing_support::write_file(logs.back(), testing_support::random_log(seed, 30000));
    }
    g_output = dir.file("OUT.LOG");
  }
  std::vector<std::string> with_output(std::vector<std::string> names) const {
    names.push_back(g_output);
    return names;
  }
  TempDir dir;
  std::vector<std::string> logs;
};

TEST_F(ParallelScan, GivesTheScanInOrder) {
  Scanned in_order = scan(with_output(logs), 0);
  EXPECT_GT(in_order.records.size(), 200u);
  expect_same_on_helpers(with_output(logs), "generated and random logs");
}

TEST_F(ParallelScan, PassesOverALogThatCannotBeOpenedUnlessItIsTheOutput) {
  std::vector<std::string> names = logs;
  ASSERT_EQ(::mkdir(dir.file("DIR.LOG").c_str(), 0700), 0);
  names.insert(names.begin() + 3, dir.file("MISSING.LOG"));
  names.insert(names.begin() + 7, dir.file("DIR.LOG"));
  expect_same_on_helpers(with_output(names), "missing log and directory");
  EXPECT_TRUE(scan(with_output(names), 3).whole());
  // The output named among the logs, as one that cannot be opened: the scan
  // stops there.
  names.insert(names.begin() + 9, g_output);
  expect_same_on_helpers(with_output(names), "output among the logs");
  Scanned stopped = scan(with_output(names), 3);
  EXPECT_FALSE(stopped.whole());
  EXPECT_EQ(stopped.log_names.size(), 7u);
}

TEST_F(ParallelScan, StopsAtALogThatFailsToBeRead) {
  // The failing read's log depends on the threads; whichever it is, the scan
  // stops after the logs before it, as the scan in order stops at it.
  for (unsigned long nth : {1ul, 9ul, 30ul}) {
    sys::inject_fault(sys::Call::read, nth, EIO);
    Scanned parallel = scan(with_output(logs), 3);
    sys::clear_fault();
    Scanned whole = scan(with_output(logs), 0);
    EXPECT_FALSE(parallel.whole()) << nth;
    ASSERT_LT(parallel.log_names.size(), whole.log_names.size() + 1);
    EXPECT_TRUE(std::equal(parallel.log_names.begin(), parallel.log_names.end(), whole.log_names.begin()));
    EXPECT_TRUE(std::equal(parallel.records.begin(), parallel.records.end(), whole.records.begin()));
    EXPECT_NE(parallel.errors.find("Error :Can't Read "), std::string::npos) << parallel.errors;
  }
}

}  // namespace
