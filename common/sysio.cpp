#include "sysio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <map>
#include <mutex>
#include <new>

namespace sys {

namespace {

struct Fault {
  Call kind = Call::open;
  unsigned long remaining = 0;  // calls of `kind` until the failing one; 0: none armed
  int error = 0;
  bool fired = false;
};

// The test side of the layer. A normal run never engages it, so each call
// costs one test of `engaged`; an engaged layer serialises the calls' books.
struct Layer {
  std::atomic<bool> engaged = false;  // a fault armed or a trace on
  std::recursive_mutex books;
  Fault armed;
  int exempt_fd = -1;
  bool tracing = false;
  std::vector<TracedCall> trace;
  std::map<int, std::string> fd_files;  // descriptors opened while tracing
  std::map<DIR*, std::string> dir_files;
};
Layer layer;

void update_engaged() { layer.engaged = layer.armed.remaining != 0 || layer.tracing; }

// Counts one call of `kind` on `file`; true (with errno set) when it is the
// one to fail.
bool engaged_call(Call kind, const std::string& file) {
  std::lock_guard lock(layer.books);
  if (layer.tracing) layer.trace.push_back({kind, file});
  Fault& armed = layer.armed;
  if (armed.remaining == 0 || armed.kind != kind) return false;
  if (--armed.remaining != 0) return false;
  armed.fired = true;
  errno = armed.error;
  update_engaged();
  return true;
}

bool injected(Call kind, const char* path = "") {
  if (!layer.engaged) [[likely]] return false;
  return engaged_call(kind, path);
}

bool injected_fd(Call kind, int fd) {
  if (!layer.engaged) [[likely]] return false;
  std::lock_guard lock(layer.books);
  if (fd >= 0 && fd == layer.exempt_fd) return false;
  auto known = layer.fd_files.find(fd);
  return engaged_call(kind, known == layer.fd_files.end() ? std::string() : known->second);
}

bool injected_dir(Call kind, DIR* dir) {
  if (!layer.engaged) [[likely]] return false;
  std::lock_guard lock(layer.books);
  auto known = layer.dir_files.find(dir);
  return engaged_call(kind, known == layer.dir_files.end() ? std::string() : known->second);
}

void remember_fd(int fd, const char* path) {
  if (!layer.engaged) return;
  std::lock_guard lock(layer.books);
  if (layer.tracing && fd >= 0) layer.fd_files[fd] = path;
}

void forget_fd(int fd) {
  if (!layer.engaged) return;
  std::lock_guard lock(layer.books);
  if (layer.tracing) layer.fd_files.erase(fd);
}

void remember_dir(DIR* dir, const char* path) {
  if (!layer.engaged) return;
  std::lock_guard lock(layer.books);
  if (layer.tracing && dir) layer.dir_files[dir] = path;
}

void forget_dir(DIR* dir) {
  if (!layer.engaged) return;
  std::lock_guard lock(layer.books);
  if (layer.tracing) layer.dir_files.erase(dir);
}

}  // namespace

void inject_fault(Call kind, unsigned long nth, int error) {
  std::lock_guard lock(layer.books);
  layer.armed = Fault{kind, nth, error, false};
  update_engaged();
}

void clear_fault() {
  std::lock_guard lock(layer.books);
  layer.armed = Fault{};
  update_engaged();
}

bool fault_fired() {
  std::lock_guard lock(layer.books);
  return layer.armed.fired;
}

void exempt_descriptor(int fd) {
  std::lock_guard lock(layer.books);
  layer.exempt_fd = fd;
}

void start_trace() {
  std::lock_guard lock(layer.books);
  layer.trace.clear();
  layer.fd_files.clear();
  layer.dir_files.clear();
  layer.tracing = true;
  update_engaged();
}

std::vector<TracedCall> stop_trace() {
  std::lock_guard lock(layer.books);
  layer.tracing = false;
  update_engaged();
  layer.fd_files.clear();
  layer.dir_files.clear();
  return std::move(layer.trace);
}

void check_allocation() {
  if (injected(Call::allocation)) throw std::bad_alloc();
}

int open(const char* path, int flags, mode_t mode) {
  if (injected(Call::open, path)) return -1;
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC, mode);
  while (fd < 0 && errno == EINTR);
  remember_fd(fd, path);
  return fd;
}

ssize_t read(int fd, void* buf, size_t count) {
  if (injected_fd(Call::read, fd)) return -1;
  ssize_t n;
  do n = ::read(fd, buf, count);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset) {
  if (injected_fd(Call::read, fd)) return -1;
  ssize_t n;
  do n = ::pread(fd, buf, count, offset);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (injected_fd(Call::write, fd)) return -1;
  ssize_t n;
  do n = ::write(fd, buf, count);
  while (n < 0 && errno == EINTR);
  return n;
}

off_t lseek(int fd, off_t offset, int whence) {
  if (injected_fd(Call::lseek, fd)) return -1;
  return ::lseek(fd, offset, whence);
}

// close is not retried: after EINTR the descriptor is already gone on Linux.
int close(int fd) {
  bool fail = injected_fd(Call::close, fd);
  forget_fd(fd);
  int r = ::close(fd);  // a failed close still releases the descriptor
  return fail ? -1 : r;
}

int fstat(int fd, struct stat* st) { return injected_fd(Call::fstat, fd) ? -1 : ::fstat(fd, st); }
int stat(const char* path, struct stat* st) { return injected(Call::stat, path) ? -1 : ::stat(path, st); }

int ftruncate(int fd, off_t length) {
  if (injected_fd(Call::ftruncate, fd)) return -1;
  int r;
  do r = ::ftruncate(fd, length);
  while (r < 0 && errno == EINTR);
  return r;
}

int fsync(int fd) {
  if (injected_fd(Call::fsync, fd)) return -1;
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  return r;
}

int rename(const char* from, const char* to) {
  return injected(Call::rename, from) ? -1 : ::rename(from, to);
}
int unlink(const char* path) { return injected(Call::unlink, path) ? -1 : ::unlink(path); }

int lstat(const char* path, struct stat* st) {
  return injected(Call::lstat, path) ? -1 : ::lstat(path, st);
}

int fchmod(int fd, mode_t mode) { return injected_fd(Call::fchmod, fd) ? -1 : ::fchmod(fd, mode); }

int fchown(int fd, uid_t owner, gid_t group) {
  return injected_fd(Call::fchown, fd) ? -1 : ::fchown(fd, owner, group);
}

ssize_t readlink(const char* path, char* buf, size_t size) {
  return injected(Call::readlink, path) ? -1 : ::readlink(path, buf, size);
}

DIR* opendir(const char* path) {
  if (injected(Call::opendir, path)) return nullptr;
  DIR* dir = ::opendir(path);
  remember_dir(dir, path);
  return dir;
}

struct dirent* readdir(DIR* dir) { return injected_dir(Call::readdir, dir) ? nullptr : ::readdir(dir); }

int closedir(DIR* dir) {
  bool fail = injected_dir(Call::closedir, dir);
  forget_dir(dir);
  int r = ::closedir(dir);  // the stream is released even when the call reports failure
  return fail ? -1 : r;
}

int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
  return injected(Call::sigaction) ? -1 : ::sigaction(sig, action, old);
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  return injected(Call::sigprocmask) ? -1 : ::sigprocmask(how, set, old);
}

}  // namespace sys
