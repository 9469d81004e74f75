#include "parallel.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "converter.h"
#include "files.h"
#include "input_stream.h"
#include "ordered_work.h"

namespace {

// Small enough that the stretches in flight stay within a few MiB, large
// enough that handing them on costs nothing to speak of.
constexpr uint64_t kStretchSize = 128 * 1024;
constexpr unsigned kMaxHelpers = 7;
// Room for a stretch waiting to be written while its helper converts the next.
constexpr unsigned kSlotsPerHelper = 2;

// One stretch converted, kept until its turn comes.
struct Converted {
  explicit Converted(uint64_t stretch_size) : cards(StreamMode::text, stretch_size * 2), marks(StreamMode::text, 4096) {}
  OutputStream cards;
  OutputStream marks;  // the progress marks
  Stretch stretch;
  Stop stop = Stop::none;
  int error = 0;
  int message_count = 0;
  int mail_count = 0;
  // The loop needed the log beyond the stretch after this one: it was given
  // up there, and what it made cannot be used.
  bool ran_over = false;

  // The stretch's loop came to the end of the log, or failed.
  bool is_last() const { return stop != Stop::none || !stretch.reached_end; }
};

// Stretch i goes into slot i % slots, as the slot's generation g = i / slots.
// The slot's word reads 2g while it waits for that stretch, 2g + 1 once it
// holds it, kFinished when the run is over. Each word has a cache line of
// its own, so that a thread spinning on one does not slow down the others.
constexpr uint32_t kFinished = UINT32_MAX;

struct Slot {
  explicit Slot(uint64_t stretch_size) : converted(stretch_size) {}
  alignas(64) std::atomic<uint32_t> word = 0;
  Converted converted;
};

// Waits until the word reads `wanted` or kFinished; returns which. Waking a
// sleeping thread takes longer than a stretch takes to write, so a waiter
// spins a while first, and without the pause instruction: on a virtual
// machine a pause loop hands the processor back to the host.
//
// The run's thread waits on the path every stretch takes: it spins up to
// 2 ms, then sleeps until a helper wakes it. A helper waiting for a free
// slot has time to spare: it spins briefly, then looks again every 50
// microseconds, so that freeing a slot never costs the run's thread a
// system call to wake it, and on a busy host idle helpers leave the
// processors to the writing.
enum class Waiter { writer, helper };

uint32_t await(const std::atomic<uint32_t>& word, uint32_t wanted, Waiter waiter) {
  using Clock = std::chrono::steady_clock;
  const auto spin = waiter == Waiter::writer ? std::chrono::microseconds(2000) : std::chrono::microseconds(50);
  const Clock::time_point spin_until = Clock::now() + spin;
  for (unsigned turn = 1;; ++turn) {
    uint32_t now = word.load(std::memory_order_acquire);
    if (now == wanted || now == kFinished) return now;
    if (turn % 1024 != 0 || Clock::now() < spin_until) continue;
    if (waiter == Waiter::writer) {
      word.wait(now, std::memory_order_acquire);
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  }
}

// A slot's helper and the run's thread may both wait on its word, each for
// its own value: a change wakes both.
void set(std::atomic<uint32_t>& word, uint32_t value) {
  word.store(value, std::memory_order_release);
  word.notify_all();
}

class Stretches {
 public:
  Stretches(Run& run, int fd, const ParallelPlan& plan)
      : run_(run), fd_(fd), size_(std::max<uint64_t>(1, plan.stretch_size)),
        count_(std::max<uint64_t>(1, (plan.log_size + size_ - 1) / size_)) {
    slots_.reserve(plan.helpers * kSlotsPerHelper);
    for (unsigned i = 0; i < plan.helpers * kSlotsPerHelper; ++i) slots_.push_back(std::make_unique<Slot>(size_));
  }

  // Starts the helpers, writes the stretches as they come, and stops the
  // helpers again. With no helper at all, the loop alone converts the log.
  ParallelOutcome convert(unsigned helpers) {
    std::vector<std::thread> threads;
    try {
      HelperThreadSignals mask;
      while (threads.size() < helpers) threads.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // as many as the system gave
    }
    ParallelOutcome outcome;
    if (threads.empty()) {
      outcome.stop = convert_log(run_);
      outcome.read_error = run_.in.error();
    } else {
      try {
        outcome = write_stretches();
      } catch (const std::bad_alloc&) {  // no stream for a stretch converted in place
        outcome.stop = Stop::read_failed;
        outcome.read_error = ENOMEM;
      }
    }
    for (auto& slot : slots_) {
      slot->word.store(kFinished, std::memory_order_release);
      slot->word.notify_all();
    }
    for (std::thread& t : threads) t.join();
    outcome.bytes_read = bytes_read_;
    return outcome;
  }

 private:
  uint64_t end_of(uint64_t index) const { return index + 1 < count_ ? (index + 1) * size_ : UINT64_MAX; }
  Slot& slot_of(uint64_t index) { return *slots_[index % slots_.size()]; }
  uint32_t free_for(uint64_t index) const { return static_cast<uint32_t>(2 * (index / slots_.size())); }
  uint32_t holding(uint64_t index) const { return free_for(index) + 1; }

  void help();
  void convert_stretch(uint64_t begin, uint64_t end, Converted& into);
  bool convert_in_place(uint64_t& place, uint64_t end, ParallelOutcome& outcome);
  ParallelOutcome write_stretches();
  bool append(const Converted& done, uint64_t place);

  Run& run_;
  const int fd_;
  const uint64_t size_;
  const uint64_t count_;
  std::vector<std::unique_ptr<Slot>> slots_;
  alignas(64) std::atomic<uint64_t> next_ = 0;  // the next stretch to convert
  std::atomic<uint64_t> bytes_read_ = 0;         // by the stretches' loops
};

// A helper: takes the next stretch, waits until its slot is free, converts.
void Stretches::help() {
  for (;;) {
    uint64_t index = next_.fetch_add(1);
    if (index >= count_) return;
    Slot& slot = slot_of(index);
    if (await(slot.word, free_for(index), Waiter::helper) == kFinished) return;
    Converted& into = slot.converted;
    uint64_t begin = 0;
    if (index > 0 && !first_line_start(fd_, index * size_, end_of(index), begin)) {
      into.stretch.places.clear();  // joins nowhere
      into.stop = Stop::read_failed;
      into.error = errno;
    } else {
      if (index > 0) bytes_read_ += begin - index * size_ + 1;  // looking for the line start
      convert_stretch(begin, end_of(index), into);
    }
    // Unless the run is over meanwhile: kFinished stays.
    uint32_t expected = free_for(index);
    if (!slot.word.compare_exchange_strong(expected, holding(index), std::memory_order_acq_rel)) return;
    slot.word.notify_all();
  }
}

// The line loop over one stretch, from a line start, into memory. A loop
// still in a card one stretch past its end is given up: a log whose cards
// run on for many stretches costs each helper no more than that, and the
// run's thread converts such a card in place.
void Stretches::convert_stretch(uint64_t begin, uint64_t end, Converted& into) {
  into.cards.clear();
  into.marks.clear();
  into.stretch.places.clear();
  into.stretch.end = end;
  into.stretch.reached_end = false;
  into.ran_over = false;
  try {
    uint64_t limit = end == UINT64_MAX ? UINT64_MAX : end + size_;
    InputStream in(fd_, StreamMode::text, begin, limit);
    Run run(in, into.cards, into.marks);
    run.options = run_.options;
    run.tables = run_.tables;
    run.stretch = &into.stretch;
    into.stop = convert_log(run);
    into.error = in.error();
    into.ran_over = in.ended_at_limit();
    into.message_count = run.msg.message_count;
    into.mail_count = run.msg.mail_count;
    bytes_read_ += in.tell() - begin;
  } catch (const std::bad_alloc&) {
    into.stop = Stop::read_failed;
    into.error = ENOMEM;
  }
}

// The whole log's loop from `place` to the first place from `end` on,
// straight into the card file: for a stretch whose own loop did not pass
// `place` or was given up. Moves `place` on; returns true when the run ends
// here (`outcome` says how).
bool Stretches::convert_in_place(uint64_t& place, uint64_t end, ParallelOutcome& outcome) {
  Stretch stretch;
  stretch.end = end;
  stretch.note_places = false;
  InputStream in(fd_, StreamMode::text, place);
  Run run(in, run_.out, run_.err);
  run.options = run_.options;
  run.tables = run_.tables;
  run.stretch = &stretch;
  outcome.stop = convert_log(run);
  outcome.read_error = in.error();
  ++outcome.stretches_redone;
  run_.msg.message_count += run.msg.message_count;
  run_.msg.mail_count += run.msg.mail_count;
  place = stretch.stopped_at;
  return outcome.stop != Stop::none || !stretch.reached_end;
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

// The stretches in order: each one's output from the place the whole log's
// loop got to, or, when its loop did not pass there or was given up, the
// whole log's loop converting it in place.
ParallelOutcome Stretches::write_stretches() {
  ParallelOutcome outcome;
  uint64_t place = 0;  // where the whole log's loop is about to look for a header
  for (uint64_t index = 0; index < count_; ++index) {
    Slot& slot = slot_of(index);
    await(slot.word, holding(index), Waiter::writer);
    const Converted& done = slot.converted;
    // A place at or past the end: a card from before ran through this stretch.
    if (place < end_of(index)) {
      bool ends_run;
      // A stretch that could not even begin (a read failed) has nothing to give.
      if (done.stop != Stop::none && done.stretch.places.empty()) {
        outcome.stop = done.stop;
        outcome.read_error = done.error;
        ends_run = true;
      } else if (!done.ran_over && append(done, place)) {
        outcome.stop = done.stop;
        outcome.read_error = done.error;
        ends_run = done.is_last();
        place = done.stretch.stopped_at;
      } else {
        ends_run = convert_in_place(place, end_of(index), outcome);
      }
      if (run_.out.failed()) outcome.stop = Stop::write_failed;
      if (ends_run || outcome.stop != Stop::none) break;
    }
    set(slot.word, free_for(index + slots_.size()));
  }
  return outcome;
}

}  // namespace

ParallelPlan plan_parallel(int log_fd) {
  ParallelPlan plan;
  // Anything but a regular file is read as it comes, by the loop alone.
  if (!regular_file_size(log_fd, plan.log_size)) return plan;
  plan.stretch_size = kStretchSize;
  if (plan.log_size >= 2 * kStretchSize) plan.helpers = helper_threads(kMaxHelpers);
  return plan;
}

ParallelOutcome convert_log_in_parallel(Run& run, int log_fd, const ParallelPlan& plan) {
  return Stretches(run, log_fd, plan).convert(plan.helpers);
}
