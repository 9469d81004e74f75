#include <windows.h>

#include <bit>
#include <thread>

#include "common/processors.h"

// The processors of the process's affinity mask (within its processor
// group); Windows has no quota that would allow fewer.
unsigned usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) {
    unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
  }
  return static_cast<unsigned>(std::popcount(static_cast<unsigned long long>(process)));
}
