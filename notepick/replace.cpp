#include "notepick/replace.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include "common/files.h"
#include "common/output_stream.h"
#include "common/sysio.h"
#include "notepick/scratch_file.h"

namespace notepick {

namespace {

// As the kernel does, a chain of more links than this counts as a loop.
constexpr int kMaxLinkHops = 40;
constexpr int kMaxNameTries = 1000;
// The copy reads and writes pieces as large as a file stream's block: each
// goes straight to the file, past the stream's buffer.
constexpr size_t kCopyBlock = OutputStream::kFileBlockSize;

// Everything up to and including the last directory separator, or "" for a bare name.
std::string directory_part(const std::string& path) { return path.substr(0, directory_part_length(path)); }

bool read_link(const std::string& path, std::string& target) {
  return sys::readlink(path.c_str(), target) == 0 && !target.empty();
}

// The name a replacement must take: the output itself, or the file that its
// chain of links finally names (relative links taken from their own directory).
struct LinkTarget {
  std::string path;
  bool exists = false;
  sys::Stat st;
};

bool final_link_target(const std::string& output, LinkTarget& target) {
  std::string current = output;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    sys::Stat st;
    if (sys::lstat(current.c_str(), &st) != 0) {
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
    current = is_absolute_path(link) ? link : directory_part(current) + link;
  }
  return false;
}

// Writes all of `source_fd` from its start into `out` and flushes it.
bool copy_contents(int source_fd, OutputStream& out) {
  if (sys::lseek(source_fd, 0, SEEK_SET) != 0) return false;
  std::unique_ptr<char[]> block(new char[kCopyBlock]);
  for (;;) {
    ssize_t n = sys::read(source_fd, block.get(), kCopyBlock);
    if (n < 0) return false;
    if (n == 0) break;
    out.write(block.get(), static_cast<size_t>(n));
  }
  return out.flush();
}

// A device or a FIFO takes the bytes as they come; there is nothing to rename.
bool write_directly(const char* output, int source_fd) {
  int fd = sys::open(output, O_WRONLY | O_NOCTTY);
  if (fd < 0) return false;
  OutputStream out(fd, StreamMode::binary);
  bool copied = copy_contents(source_fd, out);
  return out.close() == 0 && copied;
}

// A short name of our own beside the output, so that it fits the file
// system's name limit however long the output's name is.
bool create_beside(ScratchFile& file, const std::string& dir, unsigned mode) {
  std::string stem = dir + ".npk" + std::to_string(::getpid()) + "-";
  for (int n = 0; n < kMaxNameTries; ++n) {
    if (file.create(stem + std::to_string(n), mode)) return true;
    if (errno != EEXIST) return false;
  }
  return false;
}

// The owner and group are kept where the process may set them; the
// permission bits (or on Windows the attributes) always.
bool take_over_ownership(int fd, const sys::Stat& old) {
  sys::fchown(fd, old);
  return sys::fchmod(fd, old) == 0;
}

// Flushes the rename itself to disk. The output is already whole by then, so
// a file system that cannot sync a directory changes nothing.
void sync_directory(const std::string& dir) {
  int fd = sys::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  sys::fsync(fd);
  sys::close(fd);
}

bool replace_file(const LinkTarget& target, int source_fd) {
  std::string dir = directory_part(target.path);
  ScratchFile fresh(ScratchSlot::replacement);
  // A new output is made as any created file is: 0666 less the umask.
  if (!create_beside(fresh, dir, target.exists ? 0600 : 0666)) return false;
  if (target.exists && !take_over_ownership(fresh.fd(), target.st)) return false;
  {
    OutputStream out(fresh.fd(), StreamMode::binary, OutputStream::kBlockSize, false);
    if (!copy_contents(source_fd, out)) return false;
  }
  if (sys::fsync(fresh.fd()) != 0 || fresh.close() != 0) return false;
  if (!fresh.rename_to(target.path.c_str())) return false;
  sync_directory(dir);
  return true;
}

}  // namespace

bool replace_output(const char* output, int source_fd) {
  sys::Stat st;
  bool exists = sys::stat(output, &st) == 0;
  if (!exists && errno != ENOENT) return false;
  if (exists && st.directory()) return false;
  if (exists && !st.regular()) return write_directly(output, source_fd);
  LinkTarget target;
  if (!final_link_target(output, target)) return false;
  // The name found must be the very file the output names (or, for a new
  // output, still free): anything else changed under us or cannot be renamed over.
  if (target.exists != exists) return false;
  if (exists && (!target.st.regular() || !sys::same_file(st, target.st))) return false;
  return replace_file(target, source_fd);
}

}  // namespace notepick
