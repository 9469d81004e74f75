// The POSIX calls the tests make, for the Windows build: the ones Windows has
// in another form map onto it (a directory, a hard link, a pipe); the ones it
// lacks (symbolic links, FIFOs, processes by fork, signals sent with kill)
// fail with ENOSYS, and a test needing one starts with POSIX_ONLY.
#pragma once

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <string>

#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_DIRECTORY
#define O_DIRECTORY 0
#endif

inline int mkdir(const char* path, unsigned) { return ::_mkdir(path); }
int link(const char* existing, const char* name);  // in test_support_windows.cpp
inline int symlink(const char*, const char*) {
  errno = ENOSYS;
  return -1;
}
inline int mkfifo(const char*, unsigned) {
  errno = ENOSYS;
  return -1;
}
inline int lstat(const char* path, struct stat* st) { return ::stat(path, st); }
inline int pipe(int fds[2]) { return ::_pipe(fds, 65536, _O_BINARY); }
inline unsigned geteuid() { return 1; }  // never the administrator's powers over permission bits
inline int fork() {
  errno = ENOSYS;
  return -1;
}
inline int kill(int, int) {
  errno = ENOSYS;
  return -1;
}
inline int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
inline ssize_t pwrite(int fd, const void* buf, size_t count, long long offset) {
  if (::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
  return ::_write(fd, buf, static_cast<unsigned>(count));
}

// A file's attributes (FILE_ATTRIBUTE_*), in test_support_windows.cpp.
constexpr unsigned kHiddenAttribute = 0x2;
unsigned file_attributes(const char* path);
bool set_file_attributes(const char* path, unsigned attributes);
