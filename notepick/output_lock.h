// The lock that makes two runs on one output take turns, so that neither
// loses the notes of the other: the later run waits, then scans what the
// earlier one left. It is the exclusive lock of a file ".NAME.npk-lock"
// beside the output's final link target, made when missing and left in place
// (a lock on the output itself would go with the rename that replaces it),
// held from before the check of the output until after that rename.
#pragma once

#include <string>

namespace notepick {

enum class LockResult {
  taken,        // the run holds the lock
  held,         // another run holds it: wait()
  not_needed,   // nothing will be renamed there: a device, a FIFO, a directory,
                // or a directory that takes no new file (the replacement fails as it would)
  unavailable,  // no lock can be had: the run must not go on
};

class OutputLock {
 public:
  OutputLock() = default;
  ~OutputLock();
  OutputLock(const OutputLock&) = delete;
  OutputLock& operator=(const OutputLock&) = delete;

  // Takes the lock of `output` if it is free.
  LockResult take(const std::string& output);
  // After `held`: waits, without a time limit, until the other run is done.
  LockResult wait();

 private:
  int fd_ = -1;
};

// The lock file of the output file `target` (a final link target): beside
// it, its name between "." and ".npk-lock". A name too long for that keeps
// its head, whole characters of UTF-8, and gains a hash of the rest, so that
// every run still finds the same lock file.
std::string lock_file_name(const std::string& target);

}  // namespace notepick
