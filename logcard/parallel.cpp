#include "parallel.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "converter.h"
#include "input_stream.h"
#include "sysio.h"

namespace {

// Small enough that the stretches in flight stay within a few MiB, large
// enough that handing them on costs nothing to speak of.
constexpr uint64_t kStretchSize = 128 * 1024;
constexpr unsigned kMaxHelpers = 7;

// One stretch converted, kept until its turn comes.
struct Converted {
  explicit Converted(uint64_t stretch_size) : cards(StreamMode::text, stretch_size * 2) {}
  OutputStream cards;
  OutputStream marks{StreamMode::text};  // the progress marks
  Stretch stretch;
  Stop stop = Stop::none;
  int error = 0;
  int message_count = 0;
  int mail_count = 0;

  // The stretch's loop came to the end of the log, or failed.
  bool is_last() const { return stop != Stop::none || !stretch.reached_end; }
};

// The first line start at or after `offset` (> 0), or the end of the log;
// false with errno set when a read failed.
bool first_line_start(int fd, uint64_t offset, uint64_t& start) {
  char block[4096];
  uint64_t at = offset - 1;
  for (;;) {
    ssize_t n = sys::pread(fd, block, sizeof block, static_cast<off_t>(at));
    if (n < 0) return false;
    if (const void* lf = std::memchr(block, '\n', static_cast<size_t>(n))) {
      start = at + static_cast<uint64_t>(static_cast<const char*>(lf) - block) + 1;
      return true;
    }
    if (n == 0) {
      start = at;
      return true;
    }
    at += static_cast<uint64_t>(n);
  }
}

// A turn comes round within a millisecond or so, and waking a sleeping
// thread takes about as long, on the path every stretch waits on: a waiter
// spins a while before it sleeps.
void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Turns: each stretch waits on its own word of a ring, so that passing the
// turn on wakes the one helper it concerns. The word for stretch i reads
// i / size + 1 when its turn has come, kFinished when the run is over.
constexpr uint32_t kFinished = UINT32_MAX;
constexpr auto kSpinTime = std::chrono::milliseconds(2);

class Turns {
 public:
  explicit Turns(size_t size) : words_(size) { words_[0] = 1; }

  // Waits for stretch `index`'s turn; false when the run is over instead.
  bool await(uint64_t index) const {
    const std::atomic<uint32_t>& word = words_[index % words_.size()];
    const uint32_t wanted = mark(index);
    const auto spin_until = std::chrono::steady_clock::now() + kSpinTime;
    bool spinning = true;
    for (unsigned spin = 1;; ++spin) {
      uint32_t now = word.load(std::memory_order_acquire);
      if (now == wanted) return true;
      if (now == kFinished) return false;
      if (spinning) {
        relax();
        if (spin % 256 == 0) spinning = std::chrono::steady_clock::now() < spin_until;
      } else {
        word.wait(now, std::memory_order_acquire);
      }
    }
  }

  void pass_to(uint64_t index) {
    std::atomic<uint32_t>& word = words_[index % words_.size()];
    word.store(mark(index), std::memory_order_release);
    word.notify_one();
  }

  void finish() {
    for (std::atomic<uint32_t>& word : words_) {
      word.store(kFinished, std::memory_order_release);
      word.notify_all();
    }
  }

 private:
  uint32_t mark(uint64_t index) const { return static_cast<uint32_t>(index / words_.size() + 1); }

  // The stretches held at any time are the one whose turn it is and those
  // after it, at most one per thread: a word each, and one to spare.
  std::vector<std::atomic<uint32_t>> words_;
};

class Stretches {
 public:
  Stretches(Run& run, int fd, const ParallelPlan& plan)
      : run_(run), fd_(fd), size_(std::max<uint64_t>(1, plan.stretch_size)),
        count_(std::max<uint64_t>(1, (plan.log_size + size_ - 1) / size_)), turns_(plan.helpers + 2) {}

  // The run's own thread helps too, so the work is done even when the
  // system gives no thread at all. A thread without memory for its buffers
  // takes no stretch and leaves the work to the others.
  ParallelOutcome convert(unsigned helpers) {
    std::vector<std::thread> threads;
    try {
      while (threads.size() < helpers) threads.emplace_back([this] { help_if_memory(); });
    } catch (const std::system_error&) {
      // as many as the system gave
    }
    help_if_memory();
    for (std::thread& t : threads) t.join();
    if (!ended_) {  // no thread had the memory to begin
      outcome_.stop = Stop::read_failed;
      outcome_.read_error = ENOMEM;
    }
    return outcome_;
  }

 private:
  uint64_t end_of(uint64_t index) const { return index + 1 < count_ ? (index + 1) * size_ : UINT64_MAX; }
  void help();
  void help_if_memory() {
    try {
      help();
    } catch (const std::bad_alloc&) {
      // before it took a stretch: nothing else allocates uncaught
    }
  }
  void convert_stretch(uint64_t begin, uint64_t end, Converted& into) const;
  bool take_turn(uint64_t index, Converted& done);
  bool append(const Converted& done, uint64_t place);

  Run& run_;
  const int fd_;
  const uint64_t size_;
  const uint64_t count_;
  std::atomic<uint64_t> next_ = 0;  // the next stretch to hand out
  // Whose output goes next into the card file. The helper whose turn it is
  // alone touches the fields below and the run's outputs and counts, then
  // passes the turn on.
  Turns turns_;
  uint64_t place_ = 0;  // where the whole log's loop is about to look for a header
  ParallelOutcome outcome_;
  bool ended_ = false;  // the last turn was taken (read once the threads are joined)
};

// Takes the next stretch and converts it; when its turn comes, writes it.
void Stretches::help() {
  Converted converted(size_);
  for (;;) {
    uint64_t index = next_.fetch_add(1);
    if (index >= count_) return;
    uint64_t begin = 0;
    if (index > 0 && !first_line_start(fd_, index * size_, begin)) {
      converted.stretch.places.clear();  // joins nowhere
      converted.stop = Stop::read_failed;
      converted.error = errno;
    } else {
      convert_stretch(begin, end_of(index), converted);
    }
    if (!turns_.await(index)) return;
    if (take_turn(index, converted)) {
      ended_ = true;
      turns_.finish();
      return;
    }
    turns_.pass_to(index + 1);
  }
}

// The line loop over one stretch, from a line start, into memory.
void Stretches::convert_stretch(uint64_t begin, uint64_t end, Converted& into) const {
  into.cards.clear();
  into.marks.clear();
  into.stretch.places.clear();
  into.stretch.end = end;
  into.stretch.reached_end = false;
  try {
    InputStream in(fd_, StreamMode::text, begin);
    Run run(in, into.cards, into.marks);
    run.options = run_.options;
    run.tables = run_.tables;
    run.stretch = &into.stretch;
    into.stop = convert_log(run);
    into.error = in.error();
    into.message_count = run.msg.message_count;
    into.mail_count = run.msg.mail_count;
  } catch (const std::bad_alloc&) {
    into.stop = Stop::read_failed;
    into.error = ENOMEM;
  }
}

// Writes what the stretch's loop made from `place` on, when it passed there.
bool Stretches::append(const Converted& done, uint64_t place) {
  for (const LoopPlace& p : done.stretch.places) {
    if (p.from <= place && place <= p.to) {
      run_.out.write_untranslated(done.cards.contents().substr(p.card_bytes));
      run_.err.write_untranslated(done.marks.contents().substr(p.error_bytes));
      run_.msg.message_count += done.message_count - p.message_count;
      run_.msg.mail_count += done.mail_count - p.mail_count;
      return true;
    }
  }
  return false;
}

// The stretch's turn: its output from the place the loop got to, or, when
// it did not pass there, that of a conversion from the place. Returns true
// when the run ends with this stretch.
bool Stretches::take_turn(uint64_t index, Converted& done) {
  const uint64_t end = end_of(index);
  // A place at or past the end: a card from before ran through this stretch.
  if (place_ >= end) return false;
  // A stretch that could not even begin failed to be read.
  if (done.stop != Stop::none && done.stretch.places.empty()) {
    outcome_.stop = done.stop;
    outcome_.read_error = done.error;
    return true;
  }
  if (!append(done, place_)) {
    convert_stretch(place_, end, done);
    ++outcome_.stretches_redone;
    append(done, place_);
  }
  if (run_.out.failed()) {
    outcome_.stop = Stop::write_failed;
    return true;
  }
  if (done.is_last()) {
    outcome_.stop = done.stop;
    outcome_.read_error = done.error;
    return true;
  }
  place_ = done.stretch.stopped_at;
  return false;
}

}  // namespace

ParallelPlan plan_parallel(int log_fd) {
  ParallelPlan plan;
  struct stat st;
  // Anything but a regular file is read as it comes, by the loop alone.
  if (sys::fstat(log_fd, &st) != 0 || !S_ISREG(st.st_mode)) return plan;
  plan.log_size = static_cast<uint64_t>(st.st_size);
  plan.stretch_size = kStretchSize;
  unsigned processors = std::thread::hardware_concurrency();
  if (plan.log_size >= 2 * kStretchSize && processors >= 2) plan.helpers = std::min(processors - 1, kMaxHelpers);
  return plan;
}

ParallelOutcome convert_log_in_parallel(Run& run, int log_fd, const ParallelPlan& plan) {
  return Stretches(run, log_fd, plan).convert(plan.helpers);
}
