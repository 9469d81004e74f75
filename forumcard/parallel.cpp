#include "parallel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "files.h"
#include "input_stream.h"
#include "sysio.h"

namespace {

// The cards are few, so a stretch costs little memory beyond its read buffer.
constexpr uint64_t kStretchSize = 1024 * 1024;
constexpr unsigned kMaxHelpers = 7;
constexpr uint64_t kStretchesAhead = 2 * kMaxHelpers;

struct Converted {
  Converted() : cards(StreamMode::text, 16 * 1024), err(StreamMode::text, 1024) {}
  OutputStream cards;
  OutputStream err;  // the message of a failed read
  int status = 0;
  bool last = false;  // the log ended in it, or a read failed
};

class Stretches {
 public:
  Stretches(const ForumRun& run, int fd, const ForumPlan& plan)
      : run_(run), fd_(fd), size_(std::max<uint64_t>(1, plan.stretch_size)),
        count_(std::max<uint64_t>(1, (plan.log_size + size_ - 1) / size_)), converted_(count_),
        done_(count_, 0) {}
  ~Stretches() { stop(); }

  unsigned start(unsigned helpers) {
    try {
      while (threads_.size() < helpers) threads_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // as many as the system gave
    }
    return static_cast<unsigned>(threads_.size());
  }

  uint64_t count() const { return count_; }

  // Stretch `index` once converted; null when no memory was left for it.
  std::unique_ptr<Converted> take(uint64_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[index] != 0; });
    taken_ = index + 1;
    changed_.notify_all();
    return std::move(converted_[index]);
  }

 private:
  uint64_t end_of(uint64_t index) const { return index + 1 < count_ ? (index + 1) * size_ : UINT64_MAX; }
  void help();
  void convert(uint64_t index, Converted& into) const;
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      changed_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  const ForumRun& run_;
  const int fd_;
  const uint64_t size_;
  const uint64_t count_;
  std::vector<std::unique_ptr<Converted>> converted_;
  std::vector<char> done_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t next_ = 0;   // the next stretch to convert
  uint64_t taken_ = 0;  // stretches the run's thread has taken
  bool stopped_ = false;
};

void Stretches::help() {
  for (;;) {
    uint64_t index;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + kStretchesAhead; });
      if (stopped_ || next_ >= count_) return;
      index = next_++;
    }
    std::unique_ptr<Converted> converted;
    try {
      converted = std::make_unique<Converted>();
      convert(index, *converted);
    } catch (const std::bad_alloc&) {
      converted.reset();
    }
    std::lock_guard lock(mutex_);
    converted_[index] = std::move(converted);
    done_[index] = 1;
    changed_.notify_all();
  }
}

// The stretch runs from the first line start in it to the first line start
// in a later one; a stretch that a line runs through holds none and is empty.
void Stretches::convert(uint64_t index, Converted& into) const {
  uint64_t begin = 0, end = UINT64_MAX;
  if (index > 0 && !first_line_start(fd_, index * size_, end_of(index), begin)) {
    into.status = report_read_failure(into.err, errno);
    into.last = true;
    return;
  }
  if (begin >= end_of(index)) return;  // no line starts here
  if (index + 1 < count_ && !first_line_start(fd_, end_of(index), UINT64_MAX, end)) {
    into.status = report_read_failure(into.err, errno);
    into.last = true;
    return;
  }
  InputStream log(fd_, StreamMode::text, begin, end);
  ForumRun run{log, into.cards, into.err, run_.options, {}};
  run.line_by_line = run_.line_by_line;
  into.status = convert_forum_log(run);
  into.last = into.status != 0 || !log.ended_at_limit();
}

}  // namespace

ForumPlan plan_forum_conversion(int log_fd) {
  ForumPlan plan;
  struct stat st;
  if (sys::fstat(log_fd, &st) != 0 || !S_ISREG(st.st_mode)) return plan;
  plan.log_size = static_cast<uint64_t>(st.st_size);
  plan.stretch_size = kStretchSize;
  unsigned processors = std::thread::hardware_concurrency();
  if (plan.log_size >= 2 * kStretchSize && processors >= 2) plan.helpers = std::min(processors - 1, kMaxHelpers);
  return plan;
}

int convert_forum_log_in_parallel(ForumRun& run, int log_fd, const ForumPlan& plan) {
  Stretches stretches(run, log_fd, plan);
  if (stretches.start(plan.helpers) == 0) return convert_forum_log(run);
  for (uint64_t index = 0; index < stretches.count(); ++index) {
    std::unique_ptr<Converted> done = stretches.take(index);
    if (!done) return report_read_failure(run.err, ENOMEM);
    run.cards.write_untranslated(done->cards.contents());
    if (run.cards.failed()) return report_write_failure(run.err, run.cards.error());
    if (done->status != 0) {
      run.err.write_untranslated(done->err.contents());
      return done->status;
    }
    if (done->last) return 0;
  }
  return 0;
}
