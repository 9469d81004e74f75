// The calls on Windows. Names arrive as UTF-8 and go to the system's wide
// (UTF-16) functions; a descriptor is the C runtime's, over a handle of our own
// opening, so that the tools' descriptors and the standard ones are alike.
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <new>

#include "common/sysio_os.h"
#include "common/wide_text_windows.h"

namespace sys::os {

namespace {

int errno_from(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NEGATIVE_SEEK:
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return EIO;
  }
}

int fail(DWORD error) {
  errno = errno_from(error);
  return -1;
}

int fail_last() { return fail(GetLastError()); }

// A name as the wide functions take it; false (errno set) for bytes that are
// no UTF-8, which no file on Windows can be called.
bool wide_name(const char* path, std::wstring& wide) {
  wide.clear();
  if (*path == '\0') {
    errno = ENOENT;
    return false;
  }
  if (!wide_from(CP_UTF8, path, wide)) {
    errno = EILSEQ;
    return false;
  }
  return true;
}

HANDLE handle_of(int fd) {
  intptr_t h = _get_osfhandle(fd);
  if (h == -1 || h == -2) {
    errno = EBADF;
    return INVALID_HANDLE_VALUE;
  }
  return reinterpret_cast<HANDLE>(h);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The attributes that travel with a file's contents when it is replaced.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

int stat_handle(HANDLE h, Stat* st) {
  *st = Stat{};
  DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK) {
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return fail_last();
    st->type = FileType::other;  // the null device, a console, a pipe
    return 0;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return fail_last();
  st->type = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileType::directory : FileType::regular;
  st->size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  st->device = info.dwVolumeSerialNumber;
  st->index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  st->mode = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666;
  st->attributes = info.dwFileAttributes;
  return 0;
}

// The second handles that positioned reads go through, one per descriptor
// that has had one: a positioned ReadFile moves the handle's file pointer,
// and the descriptor's own must stay where its sequential reads left it.
// Several threads may read through one second handle at once, since each
// read names its own offset.
struct SecondHandle {
  HANDLE of = INVALID_HANDLE_VALUE;  // the descriptor's handle it was opened from
  HANDLE second = INVALID_HANDLE_VALUE;
};
struct ReadHandles {
  std::mutex lock;
  std::map<int, SecondHandle> by_fd;
};
ReadHandles read_handles;

HANDLE positioned_handle(int fd, HANDLE h) {
  std::lock_guard guard(read_handles.lock);
  auto known = read_handles.by_fd.find(fd);
  if (known != read_handles.by_fd.end()) {
    if (known->second.of == h) return known->second.second;
    // The descriptor was closed outside the layer and now stands for another file.
    CloseHandle(known->second.second);
    read_handles.by_fd.erase(known);
  }
  HANDLE second = ReOpenFile(h, GENERIC_READ, kShareAll, 0);
  if (second == INVALID_HANDLE_VALUE) return second;
  read_handles.by_fd[fd] = {h, second};
  return second;
}

void drop_positioned_handle(int fd) {
  std::lock_guard guard(read_handles.lock);
  auto known = read_handles.by_fd.find(fd);
  if (known == read_handles.by_fd.end()) return;
  CloseHandle(known->second.second);
  read_handles.by_fd.erase(known);
}

}  // namespace

int open(const char* path, int flags, unsigned mode) {
  std::wstring name;
  if (!wide_name(path, name)) return -1;
  DWORD access = 0;
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY: access = GENERIC_WRITE; break;
    case O_RDWR: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = GENERIC_READ; break;
  }
  DWORD disposition = OPEN_EXISTING;
  if (flags & O_CREAT) {
    if (flags & O_EXCL) disposition = CREATE_NEW;
    else if (flags & O_TRUNC) disposition = CREATE_ALWAYS;
    else disposition = OPEN_ALWAYS;
  } else if (flags & O_TRUNC) {
    disposition = TRUNCATE_EXISTING;
  }
  DWORD attributes = (flags & O_CREAT) && !(mode & 0200) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = CreateFileW(name.c_str(), access, kShareAll, nullptr, disposition, attributes, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    // Windows opens no directory as a file; POSIX refuses one to write as
    // EISDIR, and to read fails the first read so. Either way the caller
    // hears EISDIR, not a permission it may well have.
    if (error == ERROR_ACCESS_DENIED) {
      DWORD found = GetFileAttributesW(name.c_str());
      if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY)) {
        errno = EISDIR;
        return -1;
      }
    }
    return fail(error);
  }
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return -1;
  }
  return fd;
}

ssize_t read(int fd, void* buf, size_t count) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD got = 0;
  if (!ReadFile(h, buf, want, &got, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer is gone: the end
    return fail(error);
  }
  return static_cast<ssize_t>(got);
}

ssize_t pread(int fd, void* buf, size_t count, Offset offset) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  if (GetFileType(h) != FILE_TYPE_DISK) {
    errno = ESPIPE;
    return -1;
  }
  HANDLE second = positioned_handle(fd, h);
  if (second == INVALID_HANDLE_VALUE) return fail_last();
  DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD got = 0;
  if (!ReadFile(second, buf, want, &got, &at)) {
    DWORD error = GetLastError();
    if (error == ERROR_HANDLE_EOF) return 0;
    return fail(error);
  }
  return static_cast<ssize_t>(got);
}

ssize_t write(int fd, const void* buf, size_t count) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  DWORD put = 0;
  if (!WriteFile(h, buf, want, &put, nullptr)) return fail_last();
  return static_cast<ssize_t>(put);
}

Offset lseek(int fd, Offset offset, int whence) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    errno = ESPIPE;
    return -1;
  }
  DWORD method = whence == SEEK_CUR ? FILE_CURRENT : whence == SEEK_END ? FILE_END : FILE_BEGIN;
  LARGE_INTEGER distance, now;
  distance.QuadPart = offset;
  if (!SetFilePointerEx(h, distance, &now, method)) return fail_last();
  return now.QuadPart;
}

int close(int fd) {
  drop_positioned_handle(fd);
  return ::_close(fd);
}

int fstat(int fd, Stat* st) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  return stat_handle(h, st);
}

int stat(const char* path, Stat* st) {
  std::wstring name;
  if (!wide_name(path, name)) return -1;
  // Asks for no access to the contents, so that a file open elsewhere, or
  // one we may not read, can still be looked at.
  HANDLE h = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail_last();
  int r = stat_handle(h, st);
  int error = errno;
  CloseHandle(h);
  errno = error;
  return r;
}

// Links on Windows need rights that the tools' users seldom have; a name is
// looked at as what it leads to.
int lstat(const char* path, Stat* st) { return os::stat(path, st); }

int ftruncate(int fd, Offset length) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(h, FileEndOfFileInfo, &end, sizeof end)) return fail_last();
  return 0;
}

int fsync(int fd) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    errno = EINVAL;
    return -1;
  }
  if (!FlushFileBuffers(h)) return fail_last();
  return 0;
}

// Written through, so that the new name is on the disk when this returns.
int rename(const char* from, const char* to) {
  std::wstring source, target;
  if (!wide_name(from, source) || !wide_name(to, target)) return -1;
  if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail_last();
  }
  return 0;
}

int unlink(const char* path) {
  std::wstring name;
  if (!wide_name(path, name)) return -1;
  if (!DeleteFileW(name.c_str())) return fail_last();
  return 0;
}

int fchmod(int fd, const Stat& like) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  FILE_BASIC_INFO basic;
  if (!GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) return fail_last();
  DWORD kept = like.attributes & kKeptAttributes;
  basic.FileAttributes = (basic.FileAttributes & ~kKeptAttributes) | kept;
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  if (!SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic)) return fail_last();
  return 0;
}

// A new file belongs to whoever makes it; there is nothing to hand on.
int fchown(int, const Stat&) { return 0; }

int readlink(const char*, std::string&) {
  errno = EINVAL;
  return -1;
}

// An anonymous pipe's size is fixed by the process that made it.
bool widen_pipe(int, size_t) { return false; }

namespace {

// One byte far past the end of any file the lock is taken on.
OVERLAPPED lock_range() {
  OVERLAPPED at = {};
  at.OffsetHigh = 0x40000000;
  return at;
}

}  // namespace

int lock_file(int fd, bool wait) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED at = lock_range();
  DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(h, flags, 0, 1, 0, &at)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return fail(error);
}

int unlock_file(int fd) {
  HANDLE h = handle_of(fd);
  if (h == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED at = lock_range();
  return UnlockFileEx(h, 0, 1, 0, &at) ? 0 : fail_last();
}

struct Directory {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW entry;
  bool pending = false;  // `entry` holds a name not yet handed out
};

Directory* opendir(const char* path) {
  std::wstring pattern;
  if (!wide_name(path, pattern)) return nullptr;
  wchar_t last = pattern.back();
  if (last != L'/' && last != L'\\' && last != L':') pattern += L'\\';
  pattern += L'*';
  auto* dir = new (std::nothrow) Directory;
  if (!dir) {
    errno = ENOMEM;
    return nullptr;
  }
  dir->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &dir->entry, FindExSearchNameMatch, nullptr,
                               FIND_FIRST_EX_LARGE_FETCH);
  if (dir->find == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {  // an empty directory (a drive's root has no "." either)
      delete dir;
      // A name that is a file: ERROR_DIRECTORY, or on some systems a missing path.
      fail(error);
      return nullptr;
    }
  } else {
    dir->pending = true;
  }
  return dir;
}

int readdir(Directory* dir, std::string& name) {
  if (!dir->pending) {
    if (dir->find == INVALID_HANDLE_VALUE) return 0;
    if (!FindNextFileW(dir->find, &dir->entry)) {
      DWORD error = GetLastError();
      if (error == ERROR_NO_MORE_FILES) return 0;
      return fail(error);
    }
  }
  dir->pending = false;
  const wchar_t* wide = dir->entry.cFileName;
  if (!utf8_from_wide(wide, name)) return fail_last();
  return 1;
}

int closedir(Directory* dir) {
  bool closed = dir->find == INVALID_HANDLE_VALUE || FindClose(dir->find);
  delete dir;
  return closed ? 0 : -1;
}

}  // namespace sys::os
