#include "notepick/parallel_scan.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>

#include "common/ordered_work.h"
#include "common/output_stream.h"
#include "common/processors.h"
#include "notepick/notepick_report.h"
#include "notepick/scan.h"

namespace notepick {

namespace {

constexpr size_t kLeastLogs = 8;
constexpr unsigned kMaxHelpers = 7;
// Logs scanned ahead of the one the run's thread takes next: their records
// wait in memory.
constexpr size_t kLogsAhead = kMaxHelpers + 1;

// One log scanned on its own.
struct LogScan {
  LogScan() : err(StreamMode::text, 4096), run(err) {}
  OutputStream err;  // its progress line, without the count at its end
  NotepickRun run;
  ScanResult result = ScanResult::no_memory;
};

// Adds a scanned log's records to the run as scan_log_file would have. They
// move over one by one, each block of the log's own freed once emptied, so
// that a log's records are never held twice.
void add_scanned(NotepickRun& run, const std::string& name, LogScan& scan) {
  run.log_names.push_back(name);
  run.logs_seen.push_back(scan.run.logs_seen.back());
  uint32_t log_index = static_cast<uint32_t>(run.log_names.size() - 1);
  std::deque<NoteRecord>& records = scan.run.records;
  for (; !records.empty(); records.pop_front()) {
    run.records.push_back(records.front());
    run.records.back().log_index = log_index;
  }
  run.note_count += scan.run.note_count;
}

}  // namespace

unsigned scan_helpers_for(size_t log_count) { return log_count < kLeastLogs ? 0 : helper_threads(kMaxHelpers); }

std::optional<NotepickOutcome> scan_logs_in_parallel(NotepickRun& run, const std::vector<std::string>& names,
                                                     unsigned helpers,
                                                     bool (*output_among_logs)(const std::string& log,
                                                                               const std::string& output)) {
  const bool utf8_messages = run.err.utf8_messages();
  // The marks are made with each log's scan; a status line only by this
  // thread, as each log is done.
  const ProgressForm progress = run.progress == ProgressForm::marks ? ProgressForm::marks : ProgressForm::none;
  // A log's scan is made anew: its records have moved into the run.
  OrderedWork<LogScan> scans(names.size() - 1, kLogsAhead + 1,
                             [&names, utf8_messages, progress](size_t index, std::unique_ptr<LogScan>& scan) {
                               scan.reset();
                               scan = std::make_unique<LogScan>();
                               scan->err.set_utf8_messages(utf8_messages);
                               scan->run.progress = progress;
                               scan->result = scan_log_notes(scan->run, names[index].c_str(), SkipPolicy::plain_lines);
                             });
  if (scans.start(helpers) == 0) return std::nullopt;
  const NotepickOutcome no_memory{NotepickEnd::not_enough_memory, {}};
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    LogScan* scan = scans.take(i);
    if (!scan) return no_memory;
    run.err.write_untranslated(scan->err.contents());
    if (scan->result == ScanResult::cannot_open) {
      NotepickOutcome passed_over = scan_outcome(scan->result, names[i]);
      if (output_among_logs(names[i], names.back())) return passed_over;
      report_notepick_outcome(run.err, passed_over);  // the run goes on without it
      continue;
    }
    if (scan->result != ScanResult::scanned) return scan_outcome(scan->result, names[i]);
    try {
      add_scanned(run, names[i], *scan);
    } catch (const std::bad_alloc&) {
      return no_memory;
    }
    report_found_count(run, names[i]);
  }
  return NotepickOutcome{};
}

}  // namespace notepick
