// The processors a process may use follow its affinity, not the machine's
// count, and so do the helpers sized from them.
#include "processors.h"

#include <gtest/gtest.h>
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
