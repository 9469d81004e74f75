#include "common/scratch_file.h"

#include <fcntl.h>

#include <cerrno>

#include "common/sysio.h"

bool ScratchFile::create(const std::string& path, unsigned mode) {
  std::string name = path;  // made before the file, so that no signal finds it half set
  SignalBlock block;
  int fd = sys::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = std::move(name);
  remove_on_signal(slot_, path_.c_str());
  return true;
}

bool ScratchFile::rename_to(const char* target) {
  SignalBlock block;
  if (sys::rename(path_.c_str(), target) != 0) return false;
  remove_on_signal(slot_, nullptr);
  path_.clear();
  return true;
}

int ScratchFile::close() {
  if (fd_ < 0) return 0;
  int r = sys::close(fd_);
  fd_ = -1;
  return r == 0 ? 0 : errno;
}

ScratchFile::~ScratchFile() {
  SignalBlock block;
  close();
  if (!path_.empty()) {
    sys::unlink(path_.c_str());
    remove_on_signal(slot_, nullptr);
  }
}

