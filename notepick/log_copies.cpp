/*
 * Appends each log it is given to one shared scratch file, block by block, and reports the range
 * the bytes take there from a running end offset.
 */
#include "notepick/log_copies.h"

#include <memory>
#include <string>

#include "common/output_stream.h"
#include "common/sysio.h"
#include "notepick/tempname.h"

namespace notepick {

namespace {

// As large as the blocks of the tools' other large files.
constexpr size_t kCopyBlock = OutputStream::kFileBlockSize;

}  // namespace

bool LogCopies::write_all(const char* bytes, size_t count) {
  while (count > 0) {
    // A write may take fewer bytes than asked, so the rest goes round again; end_ counts what was
    // written even when a later write fails.
    ssize_t n = sys::write(file_.fd(), bytes, count);
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
    end_ += static_cast<uint64_t>(n);
  }
  return true;
}

bool LogCopies::take(int fd, uint64_t& start, uint64_t& end) {
  if (file_.fd() < 0) {
    std::string failed_name;
    if (create_temp_file(file_, temp_directory_from_environment(), failed_name) != TempResult::created) return false;
  }
  start = end_;
  std::unique_ptr<char[]> block(new char[kCopyBlock]);
  for (;;) {
    ssize_t n = sys::read(fd, block.get(), kCopyBlock);
    if (n < 0) return false;
    if (n == 0) break;
    if (!write_all(block.get(), static_cast<size_t>(n))) return false;
  }
  // Set only on success: after a 10-byte log, a 5-byte one gets 10 to 15, and an empty one gets
  // start equal to end.
  end = end_;
  return true;
}

}  // namespace notepick
