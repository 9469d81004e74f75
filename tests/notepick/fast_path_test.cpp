// The scan's fast path over lines that cannot begin a note, against the line
// read alone: the same records and the same progress output, on generated
// logs and on random ones made of the bytes and line beginnings that matter.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "notepick/scan.h"
#include "random_log.h"
#include "test_support.h"

using namespace notepick;
using testing_support::TempDir;

namespace {

using Fields = std::tuple<uint64_t, uint32_t, int16_t, int16_t, uint16_t, std::string>;

struct Scanned {
  std::vector<Fields> records;
  std::string errors;
  bool operator==(const Scanned&) const = default;
};

Scanned scan(const std::vector<std::string>& logs, bool line_by_line) {
  TempDir dir;
  std::string errors = dir.file("err");
  Scanned result;
  {
    OutputStream err(::open(errors.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    NotepickRun run(err);
    for (const std::string& log : logs) EXPECT_EQ(scan_log_file(run, log.c_str(), line_by_line ? SkipPolicy::none : SkipPolicy::plain_lines), ScanResult::scanned);
    for (const NoteRecord& r : run.records) {
      result.records.emplace_back(r.note_offset, r.log_index, r.base_note_number, r.marker_number, r.body_length,
                                  r.forum_code);
    }
  }
  result.errors = testing_support::read_file(errors);
  return result;
}

TEST(ScanFastPath, FindsTheNotesTheLineReadFinds) {
  TempDir dir;
  auto made = testing_support::run(GENLOG_PATH, {"--notepick-logs", "4", "--size-each", "200K", "--dup-share",
                                                 "0.5", "--seed", "3", "--out", dir.path()});
  ASSERT_EQ(made.status, 0) << made.errors;
  std::vector<std::string> logs;
  for (int i = 1; i <= 4; ++i) logs.push_back(dir.file("LOG00" + std::to_string(i) + ".LOG"));
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    std::string path = dir.file("R" + std::to_string(seed) + ".LOG");
    // Note lines with their marker line now and then, among random lines.
    std::string log = testing_support::random_log(seed, 50000);
    for (size_t at = 0; (at = log.find("Note 12 (AB)", at)) != std::string::npos; at += 10) {
      if (at % 3 == 0) log.insert(log.find('\n', at) + 1, "[ BASENOTE ] 00 00 0007\r\nTitle\r\nLength 40\r\n");
    }
    testing_support::write_file(path, log);
    logs.push_back(path);
  }
  Scanned reference = scan(logs, true);
  EXPECT_GT(reference.records.size(), 300u);
  EXPECT_TRUE(scan(logs, false) == reference);
}

}  // namespace
