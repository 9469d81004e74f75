// Work items 0 to count - 1 made on helper threads and taken by the caller's
// thread in order: the one scheduler of the tools' helper threads, all of
// which start in OrderedWork::start.
//
// The results live in a ring of `slots`: item i is made into slot
// i % slots once the caller has let go of item i - slots, so the memory in
// flight stays bounded and a result's buffers serve one item after another.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "common/cleanup_signals.h"

// How the threads wait. `sleep`: on condition variables, each woken by the
// other side. `spin`, for items the caller takes quickly one after another:
// the caller spins a while before it sleeps, and helpers waiting for a free
// slot look again every 200 microseconds instead of being woken, so that
// letting go of an item never costs the caller a system call, and on a busy
// host idle helpers leave the processors to the caller. The ring holds two
// items per helper, each long in writing beside the pause, so looking more
// often would only cost processor time (the bench's processor times on all
// processors show it).
enum class Waiting { sleep, spin };

template <class Result>
class OrderedWork {
 public:
  // Makes item `index` into `result`, which holds what the slot's item
  // before left (its buffers are free to reuse) or is null. A Make that
  // throws bad_alloc leaves the result null.
  using Make = std::function<void(size_t index, std::unique_ptr<Result>& result)>;

  OrderedWork(size_t count, size_t slots, Make make, Waiting waiting = Waiting::sleep)
      : count_(count), slots_(slots < 1 ? 1 : slots), make_(std::move(make)), waiting_(waiting),
        results_(slots_), made_(new std::atomic<bool>[count]()) {}
  ~OrderedWork() { stop(); }
  OrderedWork(const OrderedWork&) = delete;
  OrderedWork& operator=(const OrderedWork&) = delete;

  // Starts up to `helpers` threads; returns how many the system gave.
  unsigned start(unsigned helpers) {
    HelperThreadSignals mask;
    try {
      while (threads_.size() < helpers) threads_.emplace_back([this] { help(); });
    } catch (const std::system_error&) {
      // as many as there are
    }
    return static_cast<unsigned>(threads_.size());
  }

  // Item `index`'s result once made, null when there was no memory for it.
  // Lets go of the item taken before: items are taken in order, and a
  // result is the caller's until the next take.
  Result* take(size_t index) {
    {
      std::lock_guard lock(mutex_);
      released_ = index;
    }
    if (waiting_ == Waiting::sleep) {
      free_.notify_one();  // one slot more: one item more may begin
    } else {
      spin_for(index);
    }
    if (!made_[index].load(std::memory_order_acquire)) {
      std::unique_lock lock(mutex_);
      made_changed_.wait(lock, [&] { return made_[index].load(std::memory_order_relaxed); });
    }
    return results_[index % slots_].get();
  }

 private:
  void help() {
    for (;;) {
      size_t index;
      if (!claim(index)) return;
      std::unique_ptr<Result>& result = results_[index % slots_];
      try {
        make_(index, result);
      } catch (const std::bad_alloc&) {
        result.reset();
      }
      {
        std::lock_guard lock(mutex_);
        made_[index].store(true, std::memory_order_release);
      }
      made_changed_.notify_one();
    }
  }

  // The next item, once its slot is free; false when there is none to make.
  bool claim(size_t& index) {
    std::unique_lock lock(mutex_);
    auto ready = [&] { return stopped_ || next_ >= count_ || next_ < released_ + slots_; };
    if (waiting_ == Waiting::sleep) {
      free_.wait(lock, ready);
    } else {
      while (!ready()) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        lock.lock();
      }
    }
    if (stopped_ || next_ >= count_) return false;
    index = next_++;
    return true;
  }

  // Up to 2 ms, without the pause instruction: on a virtual machine a pause
  // loop hands the processor back to the host.
  void spin_for(size_t index) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::microseconds(2000);
    for (unsigned turn = 1; !made_[index].load(std::memory_order_acquire); ++turn) {
      if (turn % 1024 == 0 && Clock::now() >= until) return;
    }
  }

  // The items not begun are left undone.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    free_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  const size_t count_;
  const size_t slots_;
  const Make make_;
  const Waiting waiting_;
  std::vector<std::unique_ptr<Result>> results_;  // slot i % slots_ holds item i's
  std::unique_ptr<std::atomic<bool>[]> made_;     // item i's result is in its slot
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable free_;          // helpers wait here for a slot (Waiting::sleep)
  std::condition_variable made_changed_;  // the caller waits here for a result
  size_t next_ = 0;      // the next item to make
  size_t released_ = 0;  // items the caller let go of
  bool stopped_ = false;
};
