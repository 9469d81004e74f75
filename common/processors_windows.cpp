// Stand-in until the process affinity mask is asked.
#include <thread>

#include "processors.h"

unsigned usable_processors() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}
