// The logs that are no regular files (a FIFO, a pipe, a terminal, a device):
// such a log can be read only once, so its bytes go into a scratch file as
// the scan reaches it, for the scan and later the copy to read there.
#pragma once

#include <cstdint>

#include "common/scratch_file.h"

namespace notepick {

class LogCopies {
 public:
  LogCopies() : file_(RemovalSlot::log_copies) {}

  // Reads all of `fd` into the scratch file, which is made in the temporary
  // directory on first use; its bytes then stand from `start` to `end` there.
  // False when the log cannot be read, or the scratch file cannot be made or
  // written.
  bool take(int fd, uint64_t& start, uint64_t& end);

  int fd() const { return file_.fd(); }

 private:
  bool write_all(const char* bytes, size_t count);

  ScratchFile file_;
  uint64_t end_ = 0;
};

}  // namespace notepick
