// How many processors this process may keep busy at once: the system-specific
// part of sizing the helper threads (one implementation file per system).
#pragma once

// At least 1. On Linux: the processors of the process's CPU affinity, fewer
// when its control group's CPU quota allows less time than that.
unsigned usable_processors();

// Helper threads for work that keeps the caller's thread busy too: one
// fewer than the usable processors, at most `most`; 0 on a single one.
inline unsigned helper_threads(unsigned most) {
  unsigned processors = usable_processors();
  if (processors < 2) return 0;
  return processors - 1 < most ? processors - 1 : most;
}

// Helpers beside a caller's thread that mostly waits for them (it writes
// what they made, in order): one a processor, at most `most`; 0 on a single
// one, where the caller's thread alone does best.
inline unsigned helpers_beside_writer(unsigned most) {
  unsigned processors = usable_processors();
  if (processors < 2) return 0;
  return processors < most ? processors : most;
}
