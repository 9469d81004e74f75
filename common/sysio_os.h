// What each system's file (sysio_posix.cpp, sysio_windows.cpp) provides under
// the fault layer of sysio.cpp: the calls themselves, with no counting.
#pragma once

#include <string>

#include "common/sysio.h"

namespace sys::os {

int open(const char* path, int flags, unsigned mode);
ssize_t read(int fd, void* buf, size_t count);
ssize_t pread(int fd, void* buf, size_t count, Offset offset);
ssize_t write(int fd, const void* buf, size_t count);
Offset lseek(int fd, Offset offset, int whence);
int close(int fd);
int fstat(int fd, Stat* st);
int stat(const char* path, Stat* st);
int lstat(const char* path, Stat* st);
int ftruncate(int fd, Offset length);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);
int fchmod(int fd, const Stat& like);
int fchown(int fd, const Stat& like);
int readlink(const char* path, std::string& target);
bool widen_pipe(int fd, size_t bytes);
int lock_file(int fd, bool wait);
int unlock_file(int fd);

// A directory being listed.
struct Directory;
Directory* opendir(const char* path);
// 1 with the next name, 0 at the end, -1 on failure (errno set).
int readdir(Directory* dir, std::string& name);
// Releases the directory even when it reports failure.
int closedir(Directory* dir);

#ifndef _WIN32
int sigaction(int sig, const struct sigaction* action, struct sigaction* old);
int sigprocmask(int how, const sigset_t* set, sigset_t* old);
#endif

}  // namespace sys::os
