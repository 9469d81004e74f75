// The system calls the tools make, gathered in one place so that a test build can
// make any of them fail on purpose. Each behaves as its POSIX namesake and retries
// on EINTR where that is safe.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace sys {

int open(const char* path, int flags, mode_t mode = 0);
ssize_t read(int fd, void* buf, size_t count);
ssize_t write(int fd, const void* buf, size_t count);
off_t lseek(int fd, off_t offset, int whence);
int close(int fd);
int fstat(int fd, struct stat* st);
int stat(const char* path, struct stat* st);
int ftruncate(int fd, off_t length);
int fsync(int fd);
int rename(const char* from, const char* to);
int unlink(const char* path);

}  // namespace sys
