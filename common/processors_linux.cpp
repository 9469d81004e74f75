#include <sched.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/processors.h"
#include "common/processors_linux.h"

// Read with the library's own streams, not the fault layer's calls: sizing
// the helpers is no part of a run's file handling, and a run whose control
// group files cannot be read just goes by the affinity.
namespace {

unsigned affinity_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
  }
  int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

// Processors' worth of time that `quota` microseconds per `period` allow,
// rounded up: a quota of 1.5 processors keeps two busy part of the time.
unsigned quota_processors(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return 0;  // no quota
  long long processors = (quota + period - 1) / period;
  return static_cast<unsigned>(processors < 1 ? 1 : processors);
}

// cgroup v2: "max 100000" or "200000 100000".
unsigned read_cpu_max(const std::string& dir) {
  std::ifstream file(dir + "/cpu.max");
  std::string quota;
  long long period = 0;
  if (!(file >> quota >> period) || quota == "max") return 0;
  try {
    return quota_processors(std::stoll(quota), period);
  } catch (const std::exception&) {
    return 0;
  }
}

// cgroup v1: a quota of -1 is none.
unsigned read_cfs_quota(const std::string& dir) {
  std::ifstream quota_file(dir + "/cpu.cfs_quota_us"), period_file(dir + "/cpu.cfs_period_us");
  long long quota = 0, period = 0;
  if (!(quota_file >> quota) || !(period_file >> period)) return 0;
  return quota_processors(quota, period);
}

struct Mount {
  std::string root;   // the part of the hierarchy mounted
  std::string point;  // where
  bool v2 = false;
};

bool has_cpu_option(const std::string& options) {
  std::istringstream list(options);
  for (std::string option; std::getline(list, option, ',');) {
    if (option == "cpu") return true;
  }
  return false;
}

// The mounts of the cgroup v2 hierarchy and of the v1 one with the cpu controller.
std::vector<Mount> cpu_mounts(const std::string& root_dir) {
  std::vector<Mount> mounts;
  std::ifstream info(root_dir + "/proc/self/mountinfo");
  for (std::string line; std::getline(info, line);) {
    // id parent dev root point options [optional...] - type source super-options
    std::istringstream fields(line);
    std::string id, parent, dev, root, point, field;
    if (!(fields >> id >> parent >> dev >> root >> point)) continue;
    while (fields >> field && field != "-") {
    }
    std::string type, source, super;
    if (!(fields >> type >> source >> super)) continue;
    if (type == "cgroup2") mounts.push_back({root, root_dir + point, true});
    if (type == "cgroup" && has_cpu_option(super)) mounts.push_back({root, root_dir + point, false});
  }
  return mounts;
}

// The process's group in each hierarchy: v2 as "0::/path", v1 as
// "N:controllers:/path".
std::string group_of(const std::string& root_dir, bool v2) {
  std::ifstream groups(root_dir + "/proc/self/cgroup");
  for (std::string line; std::getline(groups, line);) {
    size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    std::string controllers = line.substr(first + 1, second - first - 1);
    if (v2 ? line.compare(0, first, "0") == 0 && controllers.empty() : has_cpu_option(controllers)) {
      return line.substr(second + 1);
    }
  }
  return {};
}

// The smallest quota on the way from the process's group up to the mount:
// a parent's quota binds its children too.
unsigned quota_of(const std::string& root_dir, const Mount& mount) {
  std::string group = group_of(root_dir, mount.v2);
  if (group.empty()) return 0;
  // Within a cgroup namespace the group is seen from the mount's root.
  if (mount.root != "/" && group.compare(0, mount.root.size(), mount.root) == 0) group.erase(0, mount.root.size());
  unsigned least = 0;
  for (;;) {
    std::string dir = mount.point + (group == "/" ? "" : group);
    unsigned here = mount.v2 ? read_cpu_max(dir) : read_cfs_quota(dir);
    if (here != 0 && (least == 0 || here < least)) least = here;
    size_t slash = group.find_last_of('/');
    if (group.empty() || group == "/" || slash == std::string::npos) break;
    group = slash == 0 ? "/" : group.substr(0, slash);
  }
  return least;
}

}  // namespace

unsigned cgroup_quota_processors(const std::string& root_dir) {
  unsigned least = 0;
  try {
    for (const Mount& mount : cpu_mounts(root_dir)) {
      unsigned quota = quota_of(root_dir, mount);
      if (quota != 0 && (least == 0 || quota < least)) least = quota;
    }
  } catch (const std::exception&) {
    // without the files, no quota known
  }
  return least;
}

unsigned usable_processors() {
  unsigned processors = affinity_processors();
  unsigned quota = cgroup_quota_processors("");
  return quota != 0 && quota < processors ? quota : processors;
}
