// The system calls the tools make, gathered in one place so that a test build can
// make any of them fail on purpose, and so that each system has one file of its
// own under them (sysio_posix.cpp, sysio_windows.cpp). Each behaves as its POSIX
// namesake, retries on EINTR where that is safe, and reports failure through errno;
// where the POSIX form cannot be had everywhere (file identity, directory
// streams, links, ownership) the call is reshaped to what both systems can answer.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
// What these ask for is what every descriptor of the layer already has (or,
// for O_DIRECTORY, what opening a name on Windows never does).
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif
#else
#include <signal.h>
#endif

namespace sys {

// File offsets and sizes: 64 bits on every system.
using Offset = std::int64_t;

enum class FileType { regular, directory, symlink, other };

// What the tools ask of a file.
struct Stat {
  FileType type = FileType::other;
  std::uint64_t size = 0;  // for a regular file
  // The file's identity: two names or descriptors of one file agree on both
  // (device and inode number; on Windows the volume serial number and the file index).
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  unsigned mode = 0;        // POSIX permission bits (07777)
  unsigned owner = 0;       // POSIX user and group ids
  unsigned group = 0;
  unsigned attributes = 0;  // Windows file attributes (read-only, hidden, ...)

  bool regular() const { return type == FileType::regular; }
  bool directory() const { return type == FileType::directory; }
};

inline bool same_file(const Stat& a, const Stat& b) { return a.device == b.device && a.index == b.index; }

// `flags` are the O_ flags of <fcntl.h>; every descriptor is binary and is not
// handed on to child processes.
int open(const char* path, int flags, unsigned mode = 0);
ssize_t read(int fd, void* buf, size_t count);
// Counts as a read. Leaves the descriptor's own offset where it was, so that
// several threads may read one descriptor at once.
ssize_t pread(int fd, void* buf, size_t count, Offset offset);
ssize_t write(int fd, const void* buf, size_t count);
Offset lseek(int fd, Offset offset, int whence);
int close(int fd);
int fstat(int fd, Stat* st);
int stat(const char* path, Stat* st);
int ftruncate(int fd, Offset length);
// Flushes the file's data to the disk.
int fsync(int fd);
// Gives `from` the name `to` atomically, replacing any file of that name.
int rename(const char* from, const char* to);
int unlink(const char* path);
// As stat, but a symbolic link is not followed (Windows: as stat).
int lstat(const char* path, Stat* st);
// Gives the file the permission bits of `like` (Windows: its attributes).
int fchmod(int fd, const Stat& like);
// Gives the file the owner and group of `like`, or failing that its group
// alone; fails when neither may be set (Windows: nothing to do).
int fchown(int fd, const Stat& like);
// The target of the symbolic link `path` (Windows: fails with EINVAL, as for
// a name that is no link).
int readlink(const char* path, std::string& target);
// The names in a directory, "." and ".." among them where the system lists
// them, in the system's order. Counts as an opendir, a readdir for each name
// and one for the end, and a closedir. 0; -1 (errno set) when the directory
// cannot be opened; -2 (errno set) when reading it failed part way.
int list_directory(const char* path, std::vector<std::string>& names);
// Takes the exclusive lock of the file open as `fd`, a lock every process that
// opens the file shares and that goes with the descriptor's close (POSIX:
// flock, which a rename of another file does not drop; Windows: LockFileEx on
// a byte range past any end the file reaches, since wine enforces no range
// within it). With `wait` it waits for as long as another holds it; without,
// it fails at once with EWOULDBLOCK then.
int lock_file(int fd, bool wait);
// Gives the lock back before the descriptor is closed (Windows frees a closed
// file's locks only when it gets round to it). Counts as a lock_file.
int unlock_file(int fd);
#ifndef _WIN32
int sigaction(int sig, const struct sigaction* action, struct sigaction* old);
int sigprocmask(int how, const sigset_t* set, sigset_t* old);
#endif

// Asks that a pipe hold more bytes between its writer and its reader (Linux:
// up to 1 MiB; elsewhere nothing is done). A hint for speed only: it is
// neither counted nor failed, and a descriptor that is no pipe is left alone.
// Returns true when the pipe now holds at least `bytes`.
bool widen_pipe(int fd, size_t bytes);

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
  lock, allocation,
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
// allocation or a descriptor opened outside the layer), and a read with the
// bytes it gave, so that a test can tell how much of a file a run read.
struct TracedCall {
  Call kind;
  std::string file;
  std::uint64_t bytes = 0;  // what a read returned
  bool other_thread = false;  // made on a thread other than the one that started the trace
};
void start_trace();
std::vector<TracedCall> stop_trace();

}  // namespace sys
