// The processors a process may use follow its affinity, not the machine's
// count, and so do the helpers sized from them.
#include "common/processors.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <bit>
#else
#include <sched.h>
#endif

namespace {

// The affinity that usable_processors asks: asked once, narrowed to some of
// its processors, and put back.
#ifdef _WIN32
// The process's mask, within its processor group.
class Affinity {
 public:
  Affinity() {
    DWORD_PTR system = 0;
    ok_ = GetProcessAffinityMask(GetCurrentProcess(), &all_, &system) != 0;
  }
  bool ok() const { return ok_; }
  unsigned count() const { return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(all_))); }
  bool narrow_to(unsigned want) const {
    DWORD_PTR some = 0;
    for (DWORD_PTR bit = 1; bit != 0 && want > 0; bit <<= 1) {
      if (all_ & bit) {
        some |= bit;
        --want;
      }
    }
    return SetProcessAffinityMask(GetCurrentProcess(), some) != 0;
  }
  bool restore() const { return SetProcessAffinityMask(GetCurrentProcess(), all_) != 0; }

 private:
  DWORD_PTR all_ = 0;
  bool ok_ = false;
};
#else
// The calling thread's alone is narrowed: the affinity asked is its own.
class Affinity {
 public:
  Affinity() { ok_ = sched_getaffinity(0, sizeof all_, &all_) == 0; }
  bool ok() const { return ok_; }
  unsigned count() const { return static_cast<unsigned>(CPU_COUNT(&all_)); }
  bool narrow_to(unsigned want) const {
    cpu_set_t some;
    CPU_ZERO(&some);
    unsigned taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < want; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    }
    return sched_setaffinity(0, sizeof some, &some) == 0;
  }
  bool restore() const { return sched_setaffinity(0, sizeof all_, &all_) == 0; }

 private:
  cpu_set_t all_;
  bool ok_ = false;
};
#endif

TEST(Processors, FollowTheAffinity) {
  const Affinity affinity;
  ASSERT_TRUE(affinity.ok());
  const unsigned allowed = affinity.count();
  EXPECT_GE(usable_processors(), 1u);
  EXPECT_LE(usable_processors(), allowed);

  for (unsigned want : {1u, 2u}) {
    if (want > allowed) break;
    ASSERT_TRUE(affinity.narrow_to(want));
    EXPECT_LE(usable_processors(), want);
    EXPECT_GE(usable_processors(), 1u);
    EXPECT_EQ(helper_threads(7), usable_processors() - 1);
    EXPECT_EQ(helpers_beside_writer(7), usable_processors() < 2 ? 0u : usable_processors());
  }
  ASSERT_TRUE(affinity.restore());
}

}  // namespace

#ifdef __linux__
#include <filesystem>
#include <fstream>

#include "common/processors_linux.h"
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
