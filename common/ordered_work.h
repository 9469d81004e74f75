// Work items 0 to count - 1 done on helper threads, each into a result of its
// own, and taken by the caller in order. At most `ahead` results wait beyond
// the last one taken, so the memory they hold stays bounded.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "cleanup_signals.h"

// Helper threads for work that keeps the caller's thread busy too: one
// fewer than the processors, at most `most`; 0 on a single processor.
inline unsigned helper_threads(unsigned most) {
  unsigned processors = std::thread::hardware_concurrency();
  if (processors < 2) return 0;
  return processors - 1 < most ? processors - 1 : most;
}

template <class Result>
class OrderedWork {
 public:
  // Makes the result of one item; a result that cannot be had for want of
  // memory is taken as null.
  using Make = std::function<std::unique_ptr<Result>(size_t index)>;

  OrderedWork(size_t count, size_t ahead, Make make)
      : count_(count), ahead_(ahead < 1 ? 1 : ahead), make_(std::move(make)), results_(count), done_(count, 0) {}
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

  // Item `index`'s result, once made; the items are taken in order.
  std::unique_ptr<Result> take(size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_[index] != 0; });
    taken_ = index + 1;
    changed_.notify_all();
    return std::move(results_[index]);
  }

 private:
  void help() {
    for (;;) {
      size_t index;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + ahead_; });
        if (stopped_ || next_ >= count_) return;
        index = next_++;
      }
      std::unique_ptr<Result> result;
      try {
        result = make_(index);
      } catch (const std::bad_alloc&) {
        result.reset();
      }
      std::lock_guard lock(mutex_);
      results_[index] = std::move(result);
      done_[index] = 1;
      changed_.notify_all();
    }
  }

  // The items not begun are left undone.
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
      changed_.notify_all();
    }
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  const size_t count_;
  const size_t ahead_;
  const Make make_;
  std::vector<std::unique_ptr<Result>> results_;
  std::vector<char> done_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t next_ = 0;   // the next item to make
  size_t taken_ = 0;  // items taken
  bool stopped_ = false;
};
