#include "parallel_scan.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "messages.h"
#include "output_stream.h"
#include "scan.h"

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
  ScanResult result = ScanResult::failed;
};

class Scans {
 public:
  Scans(const NotepickRun& run, const std::vector<std::string>& names)
      : line_by_line_(run.line_by_line), names_(names), count_(names.size() - 1), scans_(count_) {}
  ~Scans() { stop(); }

  unsigned start(unsigned helpers) {
    try {
      while (threads_.size() < helpers) threads_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // as many as the system gave
    }
    return static_cast<unsigned>(threads_.size());
  }

  // The scan of log `index`, once it is done; null when no memory was left
  // for it.
  std::unique_ptr<LogScan> take(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[index]; });
    taken_ = index + 1;
    changed_.notify_all();
    return std::move(scans_[index]);
  }

  size_t count() const { return count_; }

 private:
  void help();
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      changed_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  const bool line_by_line_;
  const std::vector<std::string>& names_;
  const size_t count_;
  std::vector<std::unique_ptr<LogScan>> scans_;
  std::vector<char> done_ = std::vector<char>(count_, 0);
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;   // the next log to scan
  size_t taken_ = 0;  // logs the run's thread has taken
  bool stopped_ = false;
};

void Scans::help() {
  for (;;) {
    size_t index;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + kLogsAhead; });
      if (stopped_ || next_ >= count_) return;
      index = next_++;
    }
    std::unique_ptr<LogScan> scan;
    try {
      scan = std::make_unique<LogScan>();
      scan->run.line_by_line = line_by_line_;
      scan->result = scan_log_notes(scan->run, names_[index].c_str());
    } catch (const std::bad_alloc&) {
      scan.reset();
    }
    std::lock_guard lock(mutex_);
    scans_[index] = std::move(scan);
    done_[index] = 1;
    changed_.notify_all();
  }
}

// Adds a scanned log's records to the run as scan_log_file would have. They
// move over one by one, each block of the log's own freed once emptied, so
// that a log's records are never held twice.
void add_scanned(NotepickRun& run, const std::string& name, LogScan& scan) {
  run.log_names.push_back(name);
  uint32_t log_index = static_cast<uint32_t>(run.log_names.size() - 1);
  std::deque<NoteRecord>& records = scan.run.records;
  for (; !records.empty(); records.pop_front()) {
    run.records.push_back(records.front());
    run.records.back().log_index = log_index;
  }
  run.note_count += scan.run.note_count;
}

}  // namespace

unsigned scan_helpers_for(size_t log_count) {
  unsigned processors = std::thread::hardware_concurrency();
  if (log_count < kLeastLogs || processors < 2) return 0;
  return std::min(processors - 1, kMaxHelpers);
}

std::optional<bool> scan_logs_in_parallel(NotepickRun& run, const std::vector<std::string>& names, unsigned helpers,
                                          bool (*output_among_logs)(const std::string& log, const std::string& output)) {
  Scans scans(run, names);
  if (scans.start(helpers) == 0) return std::nullopt;
  for (size_t i = 0; i < scans.count(); ++i) {
    std::unique_ptr<LogScan> scan = scans.take(i);
    if (!scan) {
      run.err.format("%s\n", kNotEnoughMemory);
      return false;
    }
    run.err.write_untranslated(scan->err.contents());
    if (scan->result == ScanResult::failed) return false;
    if (scan->result == ScanResult::cannot_open) {
      if (output_among_logs(names[i], names.back())) return false;
      continue;
    }
    try {
      add_scanned(run, names[i], *scan);
    } catch (const std::bad_alloc&) {
      run.err.format("%s\n", kNotEnoughMemory);
      return false;
    }
    report_found_count(run);
  }
  return true;
}

}  // namespace notepick
