// The Linux side of usable_processors, open to tests.
#pragma once

#include <string>

// The processors' worth of time that the CPU quotas of the process's control
// groups allow (cgroup v2 cpu.max, v1 cpu.cfs_quota_us over
// cpu.cfs_period_us), the least of them up the hierarchy, rounded up; 0 when
// there is none. The files are read under `root_dir` ("" for the real ones).
unsigned cgroup_quota_processors(const std::string& root_dir);
