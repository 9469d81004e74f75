/*
 * Passes each call straight to its POSIX namesake, turning results into the layer's own types
 * where the two differ. The stat family shares one conversion into Stat, and a directory is read
 * through a heap-allocated Directory that opendir makes and closedir frees. Failures leave their
 * reason in errno, and nothing here repeats a call that ended with EINTR.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <new>

#include "common/sysio_os.h"

namespace sys::os {

namespace {

// Sets every field of Stat, so nothing from an earlier use of `*st` survives; the callers reach it
// only after the system call has succeeded, and on failure leave `*st` untouched.
void fill(const struct stat& from, Stat* st) {
  if (S_ISREG(from.st_mode)) st->type = FileType::regular;
  else if (S_ISDIR(from.st_mode)) st->type = FileType::directory;
  else if (S_ISLNK(from.st_mode)) st->type = FileType::symlink;
  else st->type = FileType::other;
  st->size = from.st_size > 0 ? static_cast<std::uint64_t>(from.st_size) : 0;
  st->device = static_cast<std::uint64_t>(from.st_dev);
  st->index = static_cast<std::uint64_t>(from.st_ino);
  st->mode = from.st_mode & 07777;
  st->owner = from.st_uid;
  st->group = from.st_gid;
  st->attributes = 0;
}

}  // namespace

int open(const char* path, int flags, unsigned mode) {
  // O_CLOEXEC goes in with the open itself, since setting it afterwards would leave a moment in
  // which another thread's fork and exec could inherit the descriptor.
  return ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
}

ssize_t read(int fd, void* buf, size_t count) { return ::read(fd, buf, count); }
ssize_t pread(int fd, void* buf, size_t count, Offset offset) {
  return ::pread(fd, buf, count, static_cast<off_t>(offset));
}
ssize_t write(int fd, const void* buf, size_t count) { return ::write(fd, buf, count); }
Offset lseek(int fd, Offset offset, int whence) { return ::lseek(fd, static_cast<off_t>(offset), whence); }
int close(int fd) { return ::close(fd); }

int fstat(int fd, Stat* st) {
  struct stat s;
  if (::fstat(fd, &s) != 0) return -1;
  fill(s, st);
  return 0;
}

int stat(const char* path, Stat* st) {
  struct stat s;
  if (::stat(path, &s) != 0) return -1;
  fill(s, st);
  return 0;
}

int lstat(const char* path, Stat* st) {
  struct stat s;
  if (::lstat(path, &s) != 0) return -1;
  fill(s, st);
  return 0;
}

int ftruncate(int fd, Offset length) { return ::ftruncate(fd, static_cast<off_t>(length)); }
int fsync(int fd) { return ::fsync(fd); }
int rename(const char* from, const char* to) { return ::rename(from, to); }
int unlink(const char* path) { return ::unlink(path); }
int fchmod(int fd, const Stat& like) { return ::fchmod(fd, static_cast<mode_t>(like.mode & 07777)); }

// A process that may not give the file away may still give it a group it is in.
int fchown(int fd, const Stat& like) {
  if (::fchown(fd, like.owner, like.group) == 0) return 0;
  // An owner of -1 tells the system to leave the owner as it is.
  return ::fchown(fd, static_cast<uid_t>(-1), like.group);
}

int readlink(const char* path, std::string& target) {
  for (size_t size = 256;; size *= 2) {
    std::unique_ptr<char[]> buf(new char[size]);
    ssize_t n = ::readlink(path, buf.get(), size);
    if (n < 0) return -1;
    // readlink cuts a long target short without saying so, and adds no terminating null. A full
    // buffer may therefore be a cut one: a target of 256 bytes fills the first buffer and is read
    // again with 512.
    if (static_cast<size_t>(n) < size) {
      target.assign(buf.get(), static_cast<size_t>(n));
      return 0;
    }
  }
}

bool widen_pipe(int fd, size_t bytes) {
#ifdef F_SETPIPE_SZ
  constexpr int kPipeBytes = 1 << 20;  // the most Linux gives a user by default
  int saved = errno;
  int now = ::fcntl(fd, F_GETPIPE_SZ);  // fails for a descriptor that is no pipe
  // If the system refuses to grow the pipe, `now` keeps the old size and the answer rests on that.
  // A request above 1 MiB can still get false after the pipe has grown.
  if (now >= 0 && now < kPipeBytes && ::fcntl(fd, F_SETPIPE_SZ, kPipeBytes) >= 0) now = kPipeBytes;
  errno = saved;
  return now > 0 && static_cast<size_t>(now) >= bytes;
#else
  (void)fd, (void)bytes;
  return false;
#endif
}

int lock_file(int fd, bool wait) { return ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)); }
int unlock_file(int fd) { return ::flock(fd, LOCK_UN); }

struct Directory {
  DIR* stream;
};

Directory* opendir(const char* path) {
  DIR* stream = ::opendir(path);
  if (!stream) return nullptr;
  auto* dir = new (std::nothrow) Directory{stream};
  if (!dir) {
    ::closedir(stream);
    // Set after closedir, which may change errno itself.
    errno = ENOMEM;
  }
  return dir;
}

int readdir(Directory* dir, std::string& name) {
  // A null entry means either the end or a failure; only errno, cleared beforehand, tells them
  // apart.
  errno = 0;
  struct dirent* entry = ::readdir(dir->stream);
  if (!entry) return errno == 0 ? 0 : -1;
  name = entry->d_name;
  return 1;
}

int closedir(Directory* dir) {
  int r = ::closedir(dir->stream);
  delete dir;
  return r;
}

int sigaction(int sig, const struct sigaction* action, struct sigaction* old) {
  return ::sigaction(sig, action, old);
}

int sigprocmask(int how, const sigset_t* set, sigset_t* old) { return ::sigprocmask(how, set, old); }

}  // namespace sys::os
