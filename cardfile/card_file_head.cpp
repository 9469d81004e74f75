#include "cardfile/card_file_head.h"

#include <cerrno>
#include <cstring>

#include "common/sysio.h"

namespace {

// Reads up to `size` bytes from the start; the count, or -1 with errno set.
ssize_t read_head(int fd, char* head, size_t size) {
  size_t got = 0;
  while (got < size) {
    ssize_t n = sys::pread(fd, head + got, size - got, static_cast<sys::Offset>(got));
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

bool begins_as_card_file(const char* head, size_t n) {
  return (n >= 3 && std::memcmp(head, "#S\n", 3) == 0) || (n >= 4 && std::memcmp(head, "#S\r\n", 4) == 0);
}

CardHeadCheck failed(int error) { return {CardHead::unreadable, error}; }

}  // namespace

CardHeadCheck check_card_file_head(int fd, const char* path) {
  sys::Stat st;
  if (sys::fstat(fd, &st) != 0) return failed(errno);
  if (!st.regular() || st.size == 0) return {};
  int reader = sys::open(path, O_RDONLY | O_NOCTTY);
  if (reader < 0) return failed(errno);
  char head[4];
  ssize_t n = read_head(reader, head, sizeof head);
  int error = errno;
  sys::close(reader);  // nothing was written through it
  if (n < 0) return failed(error);
  if (n == 0) return {};  // emptied since: nothing to lose
  return {begins_as_card_file(head, static_cast<size_t>(n)) ? CardHead::accepted : CardHead::foreign, 0};
}
