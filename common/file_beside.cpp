/*
 * Resolves a name through its symbolic links, then offers the separate steps of a replacement,
 * which share no state and leave their order to the caller. Failures come back through errno,
 * except in the directory flush, which drops them.
 */
#include "common/file_beside.h"

#include <unistd.h>

#include <cerrno>

#include "common/files.h"

namespace {

// As the kernel does, a chain of more links than this counts as a loop.
constexpr int kMaxLinkHops = 40;
// Names taken by earlier runs that were killed outright; past this many
// something else is wrong.
constexpr int kMaxNameTries = 1000;

bool read_link(const std::string& path, std::string& target) {
  if (sys::readlink(path.c_str(), target) != 0) return false;
  if (!target.empty()) return true;
  // An empty target joined to its directory part would name the directory itself.
  errno = ENOENT;
  return false;
}

}  // namespace

std::string directory_part(const std::string& path) { return path.substr(0, directory_part_length(path)); }

bool final_link_target(const std::string& path, LinkTarget& target) {
  std::string current = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    sys::Stat st;
    if (sys::lstat(current.c_str(), &st) != 0) {
      // A missing name is a result, not a failure: a dangling link yields the path its target
      // would have.
      if (errno != ENOENT) return false;
      target.path = current;
      target.exists = false;
      return true;
    }
    if (st.type != sys::FileType::symlink) {
      target.path = current;
      target.exists = true;
      target.st = st;
      return true;
    }
    std::string link;
    if (!read_link(current, link)) return false;
    // From "logs/cur", a link to "../a" gives "logs/../a".
    current = is_absolute_path(link) ? link : directory_part(current) + link;
  }
  errno = ELOOP;
  return false;
}

bool create_numbered(ScratchFile& file, const std::string& stem, const std::string& suffix, unsigned mode) {
  std::string head = stem + std::to_string(::getpid()) + "-";
  for (int n = 0; n < kMaxNameTries; ++n) {
    if (file.create(head + std::to_string(n) + suffix, mode)) return true;
    if (errno != EEXIST) return false;
  }
  // Here errno is still EEXIST from the last try.
  return false;
}

bool take_over_ownership(int fd, const sys::Stat& old) {
  // Owner first, since a change of owner can clear set-user-ID bits that fchmod then restores.
  sys::fchown(fd, old);
  return sys::fchmod(fd, old) == 0;
}

void sync_directory(const std::string& dir) {
  int fd = sys::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  sys::fsync(fd);
  sys::close(fd);
}
