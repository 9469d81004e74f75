#include "common/status_line.h"

bool StatusPace::due(uint64_t offset) {
  if (offset < next_look_) return false;
  next_look_ = offset + kBytesPerLook;
  Clock::time_point now = Clock::now();
  if (drawn_ && now - last_draw_ < std::chrono::milliseconds(1000 / kPerSecond)) return false;
  drawn_ = true;
  last_draw_ = now;
  return true;
}

int percent_read(uint64_t offset, uint64_t size) {
  if (size == 0 || offset >= size) return 100;
  return static_cast<int>(offset * 100 / size);
}
