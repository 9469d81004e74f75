#include "common/sysio.h"

#include <cerrno>
#include <cstdio>
#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "common/sysio_os.h"

namespace sys {

namespace {

struct Fault {
  Call kind = Call::open;
  unsigned long remaining = 0;  // calls of `kind` until the failing one; 0: none armed
  int error = 0;
  // Stays true after the failure, until inject_fault or clear_fault replaces the whole record.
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
  std::thread::id tracer;  // the thread that started the trace
  std::map<int, std::string> fd_files;  // descriptors opened while tracing
};
Layer layer;

// Callers hold `books`. Call it after each change to `remaining` or `tracing`, or the wrappers'
// unlocked test of `engaged` goes by an old state.
void update_engaged() { layer.engaged = layer.armed.remaining != 0 || layer.tracing; }

// A read's place in the trace, for the bytes it gives; kUntraced when none.
constexpr size_t kUntraced = SIZE_MAX;

// Counts one call of `kind` on `file`; true (with errno set) when it is the
// one to fail. A traced call's place in the trace goes to `entry`.
bool engaged_call(Call kind, const std::string& file, size_t* entry = nullptr) {
  std::lock_guard lock(layer.books);
  if (layer.tracing) {
    layer.trace.push_back({kind, file, 0, std::this_thread::get_id() != layer.tracer});
    if (entry) *entry = layer.trace.size() - 1;
  }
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

bool injected_fd(Call kind, int fd, size_t* entry = nullptr) {
  if (entry) *entry = kUntraced;
  if (!layer.engaged) [[likely]] return false;
  std::lock_guard lock(layer.books);
  if (fd >= 0 && fd == layer.exempt_fd) return false;
  auto known = layer.fd_files.find(fd);
  return engaged_call(kind, known == layer.fd_files.end() ? std::string() : known->second, entry);
}

// A traced read's bytes, once it returned; a trace stopped while the read
// ran has no entry left for it.
void traced_read(size_t entry, ssize_t n) {
  if (entry == kUntraced || n <= 0) [[likely]] return;
  std::lock_guard lock(layer.books);
  if (layer.tracing && entry < layer.trace.size()) layer.trace[entry].bytes = static_cast<uint64_t>(n);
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

}  // namespace

// With `nth` 1 the very next call of `kind` fails; 0 arms nothing. Any earlier fault and its
// `fired` mark are replaced.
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
  layer.tracer = std::this_thread::get_id();
  layer.tracing = true;
  update_engaged();
}

// Hands the records to the caller. An armed fault stays armed, and the layer then stays engaged
// for it.
std::vector<TracedCall> stop_trace() {
  std::lock_guard lock(layer.books);
  layer.tracing = false;
  update_engaged();
  layer.fd_files.clear();
  return std::move(layer.trace);
}

void check_allocation() {
  if (injected(Call::allocation)) throw std::bad_alloc();
}

int open(const char* path, int flags, unsigned mode) {
  if (injected(Call::open, path)) return -1;
  int fd;
  // The fault was asked about once, before the loop, so repeats after EINTR count as a single
  // call.
  do fd = os::open(path, flags, mode);
  while (fd < 0 && errno == EINTR);
  remember_fd(fd, path);
  return fd;
}

ssize_t read(int fd, void* buf, size_t count) {
  size_t entry;
  if (injected_fd(Call::read, fd, &entry)) return -1;
  ssize_t n;
  do n = os::read(fd, buf, count);
  while (n < 0 && errno == EINTR);
  traced_read(entry, n);
  return n;
}

ssize_t pread(int fd, void* buf, size_t count, Offset offset) {
  size_t entry;
  if (injected_fd(Call::read, fd, &entry)) return -1;
  ssize_t n;
  do n = os::pread(fd, buf, count, offset);
  while (n < 0 && errno == EINTR);
  traced_read(entry, n);
  return n;
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (injected_fd(Call::write, fd)) return -1;
  ssize_t n;
  do n = os::write(fd, buf, count);
  while (n < 0 && errno == EINTR);
  return n;
}

Offset lseek(int fd, Offset offset, int whence) {
  if (injected_fd(Call::lseek, fd)) return -1;
  return os::lseek(fd, offset, whence);
}

// close is not retried: after EINTR the descriptor is already gone on Linux.
int close(int fd) {
  bool fail = injected_fd(Call::close, fd);
  // Forgotten before the real close: once that returns, another thread's open may get the same
  // number, and its new entry must not be erased.
  forget_fd(fd);
  int r = os::close(fd);  // a failed close still releases the descriptor
  return fail ? -1 : r;
}

int fstat(int fd, Stat* st) { return injected_fd(Call::fstat, fd) ? -1 : os::fstat(fd, st); }
int stat(const char* path, Stat* st) { return injected(Call::stat, path) ? -1 : os::stat(path, st); }

int ftruncate(int fd, Offset length) {
  if (injected_fd(Call::ftruncate, fd)) return -1;
  int r;
  do r = os::ftruncate(fd, length);
  while (r < 0 && errno == EINTR);
  return r;
}

int fsync(int fd) {
  if (injected_fd(Call::fsync, fd)) return -1;
  int r;
  do r = os::fsync(fd);
  while (r < 0 && errno == EINTR);
  return r;
}

// Only `from` is recorded in a trace, not the new name.
int rename(const char* from, const char* to) { return injected(Call::rename, from) ? -1 : os::rename(from, to); }
int unlink(const char* path) { return injected(Call::unlink, path) ? -1 : os::unlink(path); }
int lstat(const char* path, Stat* st) { return injected(Call::lstat, path) ? -1 : os::lstat(path, st); }
int fchmod(int fd, const Stat& like) { return injected_fd(Call::fchmod, fd) ? -1 : os::fchmod(fd, like); }
int fchown(int fd, const Stat& like) { return injected_fd(Call::fchown, fd) ? -1 : os::fchown(fd, like); }

int readlink(const char* path, std::string& target) {
  return injected(Call::readlink, path) ? -1 : os::readlink(path, target);
}

// Has no fault hook, so it is neither traced nor made to fail.
bool widen_pipe(int fd, size_t bytes) { return os::widen_pipe(fd, bytes); }

int lock_file(int fd, bool wait) {
  if (injected_fd(Call::lock, fd)) return -1;
  int r;
  do r = os::lock_file(fd, wait);
  while (r < 0 && errno == EINTR);
  return r;
}

int unlock_file(int fd) { return injected_fd(Call::lock, fd) ? -1 : os::unlock_file(fd); }

// Returns 0 on success, -1 when the directory cannot be opened, and -2 when reading breaks off;
// the names read until then stay in `names`, which is appended to and not cleared.
int list_directory(const char* path, std::vector<std::string>& names) {
  if (injected(Call::opendir, path)) return -1;
  os::Directory* dir = os::opendir(path);
  if (!dir) return -1;
  int result = 0;
  int error = 0;
  for (;;) {
    std::string name;
    int got = injected(Call::readdir, path) ? -1 : os::readdir(dir, name);
    if (got <= 0) {
      result = got;
      // Kept aside because the closing steps below may overwrite errno.
      error = errno;
      break;
    }
    names.push_back(std::move(name));
  }
  // Every name is in hand by then: a failed release loses none of them.
  injected(Call::closedir, path);
  os::closedir(dir);
  if (result < 0) errno = error;
  return result < 0 ? -2 : 0;
}

#ifndef _WIN32
int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
  return injected(Call::sigaction) ? -1 : os::sigaction(sig, action, old);
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  return injected(Call::sigprocmask) ? -1 : os::sigprocmask(how, set, old);
}
#endif

}  // namespace sys
