// The system calls the tools make, gathered in one place so that a test build can
// make any of them fail on purpose. Each behaves as its POSIX namesake and retries
// on EINTR where that is safe.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sys {

int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buf, size_t count);
// Counts as a read.
ssize_t pread(int fd, void* buf, size_t count, off_t offset);
ssize_t write(int fd, const void* buf, size_t count);
off_t lseek(int fd, off_t offset, int whence);
int close(int fd);
int fstat(int fd, struct stat* st);
int stat(const char* path, struct stat* st);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);
int lstat(const char* path, struct stat* st);
int fchmod(int fd, mode_t mode);
int fchown(int fd, uid_t owner, gid_t group);
ssize_t readlink(const char* path, char* buf, size_t size);
DIR* opendir(const char* path);
// Returns the next entry, or nullptr at the end (errno unchanged) or on failure
// (errno set): clear errno before the call to tell them apart.
struct dirent* readdir(DIR* dir);
int closedir(DIR* dir);
int sigaction(int sig, const struct sigaction* action, struct sigaction* old);
int sigprocmask(int how, const sigset_t* set, sigset_t* old);

// Marks a place where a tool obtains memory, so that a test build can make it
// run out there: throws std::bad_alloc when an injected fault says so.
void check_allocation();

// Fault injection for tests. Every call above counts as its kind; an armed
// fault makes the nth call of its kind after the arming fail with `error` (as
// if the system had refused it) instead of reaching the system. One fault is
// armed at a time; production code never arms one. Calls may come from
// several threads; arming, clearing and tracing are done by the test's own.
enum class Call {
  open, read, write, lseek, close, fstat, stat, ftruncate, fsync, rename, unlink,
  lstat, fchmod, fchown, readlink, opendir, readdir, closedir, sigaction, sigprocmask,
  allocation,
};
void inject_fault(Call kind, unsigned long nth, int error);
void clear_fault();
// True once the armed fault has made a call fail.
bool fault_fired();

// Calls on this descriptor are neither counted nor failed (a test's own error
// stream, whose writes are no calls of the tool); -1 exempts none.
void exempt_descriptor(int fd);

// Tracing, so that a test can walk a fault over every call a run makes: while
// a trace is on, each call is recorded with its kind and the file it concerns
// (the path it names, or the path its descriptor was opened with; "" for an
// allocation or a descriptor opened outside the layer).
struct TracedCall {
  Call kind;
  std::string file;
};
void start_trace();
std::vector<TracedCall> stop_trace();

}  // namespace sys
