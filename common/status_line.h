// A status line at a terminal, rewritten in place as a run reads its log,
// where a file or a pipe gets the progress marks.
#pragma once

#include <chrono>
#include <cstdint>

// Told how far a run has read its log: at each block an input stream reads,
// or each stretch the helpers' output is written for, never per line.
class ReadProgress {
 public:
  virtual void read_to(uint64_t offset) = 0;

 protected:
  ~ReadProgress() = default;
};

// When the status line is next drawn: at most kPerSecond times a second, the
// clock looked at only once kBytesPerLook more bytes of log are read, so
// that a fast run pays for the line next to nothing.
class StatusPace {
 public:
  static constexpr int kPerSecond = 8;
  static constexpr uint64_t kBytesPerLook = 64 * 1024;

  // With the log read to `offset`: whether to draw the line now.
  bool due(uint64_t offset);

 private:
  using Clock = std::chrono::steady_clock;
  uint64_t next_look_ = 0;
  bool drawn_ = false;
  Clock::time_point last_draw_{};
};

// The share of a log of `size` bytes read at `offset`, in percent (at most
// 100: a log may grow while it is read).
int percent_read(uint64_t offset, uint64_t size);
