// A log cut into stretches of equal size, the last running to the log's
// end, for helper threads to convert one stretch each.
#pragma once

#include <cstdint>

#include "common/files.h"
#include "common/processors.h"

struct StretchPlan {
  uint64_t log_size = 0;      // as the log was found at the start
  uint64_t stretch_size = 0;  // bytes of log per stretch
  unsigned helpers = 0;       // threads converting stretches; 0: the loop alone

  uint64_t size() const { return stretch_size > 0 ? stretch_size : 1; }
  uint64_t count() const { return log_size > size() ? (log_size + size() - 1) / size() : 1; }
  uint64_t begin_of(uint64_t index) const { return index * size(); }
  // The last stretch has no end: the log may have grown since.
  uint64_t end_of(uint64_t index) const { return index + 1 < count() ? (index + 1) * size() : UINT64_MAX; }
};

// Helpers (one a usable processor, at most `most_helpers`: the run's thread
// mostly waits for them) for a regular file of at least two stretches when
// more than one processor may be used; else none, and the log is read as it
// comes, by the loop alone.
inline StretchPlan plan_stretches(int log_fd, uint64_t stretch_size, unsigned most_helpers) {
  StretchPlan plan;
  if (!regular_file_size(log_fd, plan.log_size)) return plan;
  plan.stretch_size = stretch_size;
  if (plan.log_size >= 2 * plan.size()) plan.helpers = helpers_beside_writer(most_helpers);
  return plan;
}
