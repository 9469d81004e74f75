#include "notepick/output_lock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "common/file_beside.h"
#include "common/files.h"
#include "common/sysio.h"

namespace notepick {

namespace {

constexpr char kLockPrefix[] = ".";
constexpr char kLockSuffix[] = ".npk-lock";
// The longest file name the usual file systems take, in bytes.
constexpr size_t kNameMax = 255;
// A shortened name: its head, "~" and 16 hex digits of the hash.
constexpr size_t kHashText = 17;

uint64_t name_hash(const std::string& name) {
  uint64_t hash = 0xcbf29ce484222325u;  // FNV-1a
  for (unsigned char c : name) hash = (hash ^ c) * 0x100000001b3u;
  return hash;
}

std::string short_name(const std::string& name) {
  size_t room = kNameMax - (sizeof kLockPrefix - 1) - (sizeof kLockSuffix - 1);
  if (name.size() <= room) return name;
  size_t keep = room - kHashText;
  // A name cut inside a character would be no name on Windows.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  char hash[kHashText + 1];
  std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(name_hash(name)));
  return name.substr(0, keep) + hash;
}

// After a failed creation of the lock file: true when its directory is
// missing or takes no new file, so that the replacement cannot be made there
// either, and a lock would guard nothing.
bool directory_takes_no_file(const std::string& lock_name, int error) {
  if (error == ENOENT || error == ENOTDIR) return true;
  if (error != EACCES && error != EPERM && error != EROFS) return false;
  sys::Stat st;
  return sys::lstat(lock_name.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

std::string lock_file_name(const std::string& target) {
  size_t dir = directory_part_length(target);
  return target.substr(0, dir) + kLockPrefix + short_name(target.substr(dir)) + kLockSuffix;
}

LockResult OutputLock::take(const std::string& output) {
  sys::Stat st;
  if (sys::stat(output.c_str(), &st) == 0) {
    if (!st.regular()) return LockResult::not_needed;
  } else if (errno != ENOENT) {
    return LockResult::not_needed;  // no name the replacement could take either
  }
  LinkTarget target;
  if (!final_link_target(output, target)) return LockResult::unavailable;
  std::string name = lock_file_name(target.path);
  // Read access is all a lock needs, and all that a lock file another user
  // made may give.
  fd_ = sys::open(name.c_str(), O_RDONLY | O_CREAT | O_NOCTTY, 0666);
  if (fd_ < 0) return directory_takes_no_file(name, errno) ? LockResult::not_needed : LockResult::unavailable;
  if (sys::lock_file(fd_, false) == 0) return LockResult::taken;
  return errno == EWOULDBLOCK ? LockResult::held : LockResult::unavailable;
}

LockResult OutputLock::wait() {
  return sys::lock_file(fd_, true) == 0 ? LockResult::taken : LockResult::unavailable;
}

OutputLock::~OutputLock() {
  if (fd_ < 0) return;
  sys::unlock_file(fd_);  // the close gives it back too, if later
  sys::close(fd_);
}

}  // namespace notepick
