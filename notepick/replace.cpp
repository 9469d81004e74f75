#include "notepick/replace.h"

#include <cerrno>
#include <memory>
#include <string>

#include "common/file_beside.h"
#include "common/output_stream.h"
#include "common/scratch_file.h"
#include "common/sysio.h"

namespace notepick {

namespace {

// The copy reads and writes pieces as large as a file stream's block: each
// goes straight to the file, past the stream's buffer.
constexpr size_t kCopyBlock = OutputStream::kFileBlockSize;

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

bool replace_file(const LinkTarget& target, int source_fd) {
  std::string dir = directory_part(target.path);
  ScratchFile fresh(RemovalSlot::replacement);
  // A short name of our own, so that it fits the file system's name limit
  // however long the output's name is; a new output is made as any created
  // file is, 0666 less the umask.
  if (!create_numbered(fresh, dir + ".npk", "", target.exists ? 0600 : 0666)) return false;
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
