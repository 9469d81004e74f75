// The processors a process may use follow its affinity, not the machine's
// count, and so do the helpers sized from them.
#include "processors.h"

#include <gtest/gtest.h>

#ifdef __linux__
#include <sched.h>

namespace {

TEST(Processors, FollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  const unsigned allowed = static_cast<unsigned>(CPU_COUNT(&all));
  EXPECT_GE(usable_processors(), 1u);
  EXPECT_LE(usable_processors(), allowed);

  // The calling thread alone is pinned: the affinity asked is its own.
  for (unsigned want : {1u, 2u}) {
    if (want > allowed) break;
    cpu_set_t some;
    CPU_ZERO(&some);
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < want; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_LE(usable_processors(), want);
    EXPECT_EQ(helper_threads(7), usable_processors() - 1);
    EXPECT_EQ(helpers_beside_writer(7), usable_processors() < 2 ? 0u : usable_processors());
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
#endif

#ifdef __linux__
#include <filesystem>
#include <fstream>

#include "processors_linux.h"
#include "test_support.h"

namespace {

void put(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// Control group trees as the kernel shows them, under a scratch root: the
// tightest quota on the way up binds, "max" and -1 are none, a fraction of a
// processor rounds up, and inside a cgroup namespace the group is seen from
// the mount's root.
TEST(Processors, FollowTheTightestCgroupQuota) {
  struct Case {
    const char* what;
    std::string mountinfo, cgroup;
    std::vector<std::pair<std::string, std::string>> files;
    unsigned processors;
  };
  const std::string v1 = "30 25 0:26 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n";
  const std::string v2 = "30 25 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
  const std::string v1_dir = "sys/fs/cgroup/cpu,cpuacct";
  const Case cases[] = {
      {"v1, no quota", v1, "2:cpu,cpuacct:/a\n",
       {{v1_dir + "/cpu.cfs_quota_us", "-1\n"}, {v1_dir + "/cpu.cfs_period_us", "100000\n"},
        {v1_dir + "/a/cpu.cfs_quota_us", "-1\n"}, {v1_dir + "/a/cpu.cfs_period_us", "100000\n"}},
       0},
      {"v1, a parent's quota", v1, "2:cpu,cpuacct:/a/b\n",
       {{v1_dir + "/a/cpu.cfs_quota_us", "250000\n"}, {v1_dir + "/a/cpu.cfs_period_us", "100000\n"},
        {v1_dir + "/a/b/cpu.cfs_quota_us", "-1\n"}, {v1_dir + "/a/b/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v2, its own quota tighter", v2, "0::/a/b\n",
       {{"sys/fs/cgroup/a/cpu.max", "max 100000\n"}, {"sys/fs/cgroup/a/b/cpu.max", "150000 100000\n"}},
       2},
      {"v2, none", v2, "0::/a\n", {{"sys/fs/cgroup/a/cpu.max", "max 100000\n"}}, 0},
      {"v2 in a namespace", "30 25 0:26 /outer /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n", "0::/outer/c\n",
       {{"sys/fs/cgroup/c/cpu.max", "50000 100000\n"}},
       1},
      {"no cgroup mounted", "22 1 8:1 / / rw - ext4 /dev/vda rw\n", "0::/\n", {}, 0},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    const std::filesystem::path root = dir.file("root");
    put(root / "proc/self/mountinfo", c.mountinfo);
    put(root / "proc/self/cgroup", c.cgroup);
    for (const auto& [path, text] : c.files) put(root / path, text);
    EXPECT_EQ(cgroup_quota_processors(root.string()), c.processors) << c.what;
  }
}

}  // namespace
#endif
