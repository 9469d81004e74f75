#include "parallel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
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

// The card file's descriptor, when the stream has written nothing yet and
// it is a regular file; else -1.
int placed_writes_fd(OutputStream& out) {
  struct stat st;
  if (out.fd() < 0 || !out.flush() || sys::fstat(out.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  off_t at = sys::lseek(out.fd(), 0, SEEK_CUR);
  return at == 0 ? out.fd() : -1;
}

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

// Turns. Each stretch waits on its own word of a ring, so that passing a
// turn on wakes only the helper it concerns. Waking a sleeping thread takes
// longer than a turn, and every turn waits on the one before, so a waiter
// spins a while before it sleeps, and a turn that begins wakes the helpers
// of the next two stretches to spin again. The spin has no pause
// instruction: on a virtual machine a pause loop hands the processor back to
// the host, and the turn comes late. For stretch i, of generation
// g = i / ring size + 1, the word reads 2g once it is woken, 2g + 1 when its
// turn has come, kFinished when the run is over.
constexpr uint32_t kFinished = UINT32_MAX;
constexpr uint64_t kWokenAhead = 2;
constexpr auto kLongestSpin = std::chrono::milliseconds(2);

class Turns {
 public:
  explicit Turns(size_t size) : words_(size) { words_[0].value = go(0); }

  // Waits for stretch `index`'s turn; false when the run is over instead.
  bool await(uint64_t index) const {
    using Clock = std::chrono::steady_clock;
    const std::atomic<uint32_t>& word = word_of(index);
    Clock::time_point spin_until = Clock::now() + kLongestSpin;
    bool was_woken = false;
    for (unsigned spin = 0;; ++spin) {
      uint32_t now = word.load(std::memory_order_acquire);
      if (now == go(index)) return true;
      if (now == kFinished) return false;
      if (now == woken(index) && !was_woken) {
        was_woken = true;
        spin_until = Clock::now() + kLongestSpin;
      }
      if (spin % 1024 == 0 && Clock::now() >= spin_until) word.wait(now, std::memory_order_acquire);
    }
  }

  // Stretch `index`'s turn begins: the next ones are woken.
  void begin(uint64_t index) {
    for (uint64_t next = index + 1; next <= index + kWokenAhead; ++next) set(next, woken(next));
  }

  void pass_to(uint64_t index) { set(index, go(index)); }

  void finish() {
    for (Word& word : words_) {
      word.value.store(kFinished, std::memory_order_release);
      word.value.notify_all();
    }
  }

 private:
  std::atomic<uint32_t>& word_of(uint64_t index) { return words_[index % words_.size()].value; }
  const std::atomic<uint32_t>& word_of(uint64_t index) const { return words_[index % words_.size()].value; }
  uint32_t woken(uint64_t index) const { return static_cast<uint32_t>(2 * (index / words_.size() + 1)); }
  uint32_t go(uint64_t index) const { return woken(index) + 1; }
  void set(uint64_t index, uint32_t value) {
    std::atomic<uint32_t>& word = word_of(index);
    word.store(value, std::memory_order_release);
    word.notify_one();
  }

  // The stretches held at any time are the one whose turn it is and those
  // after it, at most one per thread: a word each, and one to spare (more
  // than the stretches woken ahead). Each on a cache line of its own, so
  // that a word's spinner does not slow down those of the others.
  struct alignas(64) Word {
    std::atomic<uint32_t> value = 0;
  };
  std::vector<Word> words_;
};

// Cards for the card file, and where in it they go.
struct Placed {
  std::string_view bytes;
  uint64_t offset = 0;
};

class Stretches {
 public:
  Stretches(Run& run, int fd, const ParallelPlan& plan)
      : run_(run), fd_(fd), card_fd_(placed_writes_fd(run.out)), size_(std::max<uint64_t>(1, plan.stretch_size)),
        count_(std::max<uint64_t>(1, (plan.log_size + size_ - 1) / size_)),
        turns_(std::max<size_t>(plan.helpers + 2, kWokenAhead + 1)) {}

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
    if (card_fd_ >= 0) end_writing();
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
  bool take_turn(uint64_t index, Converted& done, Placed& placed);
  bool append(const Converted& done, uint64_t place, Placed& placed);
  void write_placed(Placed placed);
  void end_writing();

  Run& run_;
  const int fd_;
  // The card file's descriptor when it is a regular file: then each helper
  // writes its cards at their offset itself, after its turn, so that the
  // copies into the file need not wait for one another. Else -1: the cards
  // go through the run's stream, in the turn.
  const int card_fd_;
  const uint64_t size_;
  const uint64_t count_;
  alignas(64) std::atomic<uint64_t> next_ = 0;  // the next stretch to hand out
  // Whose output goes next into the card file. The helper whose turn it is
  // alone touches the fields below and the run's outputs and counts, then
  // passes the turn on.
  Turns turns_;
  uint64_t place_ = 0;  // where the whole log's loop is about to look for a header
  uint64_t card_bytes_ = 0;  // the card file's size once what is placed is written
  ParallelOutcome outcome_;
  bool ended_ = false;  // the last turn was taken (read once the threads are joined)
  std::atomic<bool> write_failed_ = false;
  std::mutex failure_mutex_;
  uint64_t failed_at_ = 0;
  int write_error_ = 0;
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
    turns_.begin(index);
    Placed placed;
    bool last = take_turn(index, converted, placed);
    if (last) {
      ended_ = true;
      turns_.finish();
    } else {
      turns_.pass_to(index + 1);
    }
    if (!placed.bytes.empty()) write_placed(placed);
    if (last) return;
  }
}

// Writes a stretch's cards where they belong in the card file. The first
// failure, in the order of the file, is what the run reports.
void Stretches::write_placed(Placed placed) {
  while (!placed.bytes.empty()) {
    ssize_t n = sys::pwrite(card_fd_, placed.bytes.data(), placed.bytes.size(), static_cast<off_t>(placed.offset));
    if (n <= 0) {
      int error = n < 0 ? errno : EIO;
      std::lock_guard lock(failure_mutex_);
      if (!write_failed_ || placed.offset < failed_at_) {
        failed_at_ = placed.offset;
        write_error_ = error;
      }
      write_failed_ = true;
      return;
    }
    placed.bytes.remove_prefix(static_cast<size_t>(n));
    placed.offset += static_cast<uint64_t>(n);
  }
}

// After writes at offsets: the card file holds its cards up to the first
// that failed to go in, and its descriptor stands at its end, as after
// writes in order.
void Stretches::end_writing() {
  uint64_t end = card_bytes_;
  if (write_failed_) {
    outcome_.stop = Stop::write_failed;
    outcome_.write_error = write_error_;
    end = failed_at_;
    sys::ftruncate(card_fd_, static_cast<off_t>(end));
  }
  sys::lseek(card_fd_, static_cast<off_t>(end), SEEK_SET);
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

// Takes what the stretch's loop made from `place` on, when it passed there:
// the cards go into the card file now, or are placed for a write at their
// offset once the turn is passed on.
bool Stretches::append(const Converted& done, uint64_t place, Placed& placed) {
  for (const LoopPlace& p : done.stretch.places) {
    if (p.from <= place && place <= p.to) {
      std::string_view cards = done.cards.contents().substr(p.card_bytes);
      if (card_fd_ >= 0) {
        placed = {cards, card_bytes_};
      } else {
        run_.out.write_untranslated(cards);
      }
      card_bytes_ += cards.size();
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
bool Stretches::take_turn(uint64_t index, Converted& done, Placed& placed) {
  const uint64_t end = end_of(index);
  if (write_failed_) {
    outcome_.stop = Stop::write_failed;
    return true;
  }
  // A place at or past the end: a card from before ran through this stretch.
  if (place_ >= end) return false;
  // A stretch that could not even begin failed to be read.
  if (done.stop != Stop::none && done.stretch.places.empty()) {
    outcome_.stop = done.stop;
    outcome_.read_error = done.error;
    return true;
  }
  if (!append(done, place_, placed)) {
    convert_stretch(place_, end, done);
    ++outcome_.stretches_redone;
    append(done, place_, placed);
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
