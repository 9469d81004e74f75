/*
 * Plans helper threads only for regular files of two stretches or more; otherwise the plan keeps
 * zero helpers.
 */
#include "common/stretch_plan.h"

#include "common/files.h"
#include "common/processors.h"

StretchPlan plan_stretches(int log_fd, uint64_t stretch_size, unsigned most_helpers) {
  StretchPlan plan;
  if (!regular_file_size(log_fd, plan.log_size)) return plan;
  plan.stretch_size = stretch_size;
  if (plan.log_size >= 2 * plan.size()) plan.helpers = helpers_beside_writer(most_helpers);
  return plan;
}
