/*
 * Opens, compares, empties and removes files through the sys layer, and finds line starts by
 * positioned reads. Opening for writing keeps the old contents, so check_not_same_file can run
 * before empty_file truncates. No state is kept between calls.
 */
#include "common/files.h"

#include <cerrno>
#include <cstring>

#include "common/sysio.h"

int open_for_reading(const char* path) { return sys::open(path, O_RDONLY); }

int open_for_writing(const char* path) { return sys::open(path, O_WRONLY | O_CREAT, 0666); }

int empty_file(int fd) {
  sys::Stat st;
  if (sys::fstat(fd, &st) != 0) return -1;
  if (!st.regular() || st.size == 0) return 0;
  return sys::ftruncate(fd, 0);
}

namespace {
int compare_stats(const sys::Stat& a, const sys::Stat& b) {
  // Only regular files can clash: the same device on both sides gives 0.
  bool same = a.regular() && b.regular() && sys::same_file(a, b);
  return same ? EINVAL : 0;
}
}  // namespace

int check_not_same_file(int fd, int other_fd) {
  sys::Stat a, b;
  if (sys::fstat(fd, &a) != 0 || sys::fstat(other_fd, &b) != 0) return errno;
  return compare_stats(a, b);
}

int check_not_same_file(int fd, const char* other_path) {
  sys::Stat a, b;
  if (sys::stat(other_path, &b) != 0) return errno == ENOENT ? 0 : errno;
  if (sys::fstat(fd, &a) != 0) return errno;
  return compare_stats(a, b);
}

bool is_regular_file(const char* path) {
  sys::Stat st;
  return sys::stat(path, &st) == 0 && st.regular();
}

int remove_file(const char* path) { return sys::unlink(path); }

bool regular_file_size(int fd, uint64_t& size) {
  sys::Stat st;
  if (sys::fstat(fd, &st) != 0 || !st.regular()) return false;
  size = st.size;
  return true;
}

bool first_line_start(int fd, uint64_t offset, uint64_t end, uint64_t& start) {
  char block[4096];
  // One byte early, since an LF at offset - 1 makes offset itself a line start: with offset 10 and
  // an LF at byte 9, start is 10. An offset of 0 would wrap around.
  for (uint64_t at = offset - 1;;) {
    if (at + 1 >= end) {
      start = end;
      return true;
    }
    // The byte at end - 1 is left unread: an LF there would start a line at end, which is the
    // answer anyway.
    size_t want = end - at - 1 < sizeof block ? static_cast<size_t>(end - at - 1) : sizeof block;
    ssize_t n = sys::pread(fd, block, want, static_cast<sys::Offset>(at));
    if (n < 0) return false;
    if (const void* lf = std::memchr(block, '\n', static_cast<size_t>(n))) {
      start = at + static_cast<uint64_t>(static_cast<const char*>(lf) - block) + 1;
      return true;
    }
    if (n == 0) {
      start = at;
      return true;
    }
    at += static_cast<uint64_t>(n);
  }
}
