#include "sysio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

namespace sys {

namespace {

struct Fault {
  Call kind = Call::open;
  unsigned long remaining = 0;  // calls of `kind` until the failing one; 0: none armed
  int error = 0;
  bool fired = false;
};
Fault armed;

// Counts one call of `kind`; true (with errno set) when it is the one to fail.
bool injected(Call kind) {
  if (armed.remaining == 0 || armed.kind != kind) return false;
  if (--armed.remaining != 0) return false;
  armed.fired = true;
  errno = armed.error;
  return true;
}

}  // namespace

void inject_fault(Call kind, unsigned long nth, int error) { armed = Fault{kind, nth, error, false}; }
void clear_fault() { armed = Fault{}; }
bool fault_fired() { return armed.fired; }

void check_allocation() {
  if (injected(Call::allocation)) throw std::bad_alloc();
}

int open(const char* path, int flags, mode_t mode) {
  if (injected(Call::open)) return -1;
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  return fd;
}

ssize_t read(int fd, void* buf, size_t count) {
  if (injected(Call::read)) return -1;
  ssize_t n;
  do n = ::read(fd, buf, count);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (injected(Call::write)) return -1;
  ssize_t n;
  do n = ::write(fd, buf, count);
  while (n < 0 && errno == EINTR);
  return n;
}

off_t lseek(int fd, off_t offset, int whence) {
  if (injected(Call::lseek)) return -1;
  return ::lseek(fd, offset, whence);
}

// close is not retried: after EINTR the descriptor is already gone on Linux.
int close(int fd) {
  if (injected(Call::close)) {
    ::close(fd);  // a failed close still releases the descriptor
    return -1;
  }
  return ::close(fd);
}

int fstat(int fd, struct stat* st) { return injected(Call::fstat) ? -1 : ::fstat(fd, st); }
int stat(const char* path, struct stat* st) { return injected(Call::stat) ? -1 : ::stat(path, st); }

int ftruncate(int fd, off_t length) {
  if (injected(Call::ftruncate)) return -1;
  int r;
  do r = ::ftruncate(fd, length);
  while (r < 0 && errno == EINTR);
  return r;
}

int fsync(int fd) {
  if (injected(Call::fsync)) return -1;
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  return r;
}

int rename(const char* from, const char* to) {
  return injected(Call::rename) ? -1 : ::rename(from, to);
}
int unlink(const char* path) { return injected(Call::unlink) ? -1 : ::unlink(path); }

int lstat(const char* path, struct stat* st) {
  return injected(Call::lstat) ? -1 : ::lstat(path, st);
}

int fchmod(int fd, mode_t mode) { return injected(Call::fchmod) ? -1 : ::fchmod(fd, mode); }

int fchown(int fd, uid_t owner, gid_t group) {
  return injected(Call::fchown) ? -1 : ::fchown(fd, owner, group);
}

ssize_t readlink(const char* path, char* buf, size_t size) {
  return injected(Call::readlink) ? -1 : ::readlink(path, buf, size);
}

DIR* opendir(const char* path) { return injected(Call::opendir) ? nullptr : ::opendir(path); }
struct dirent* readdir(DIR* dir) { return injected(Call::readdir) ? nullptr : ::readdir(dir); }

int closedir(DIR* dir) {
  if (injected(Call::closedir)) {
    ::closedir(dir);  // the stream is released even when the call reports failure
    return -1;
  }
  return ::closedir(dir);
}

int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
  return injected(Call::sigaction) ? -1 : ::sigaction(sig, action, old);
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  return injected(Call::sigprocmask) ? -1 : ::sigprocmask(how, set, old);
}

}  // namespace sys
