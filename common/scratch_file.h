// A file that exists only while a run works: created exclusively, removed
// when the object goes or when the run is interrupted, unless it was renamed
// into place.
#pragma once

#include <string>

#include "common/cleanup_signals.h"

class ScratchFile {
 public:
  explicit ScratchFile(RemovalSlot slot) : slot_(slot) {}
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Creates `path` for reading and writing; never opens an existing file or
  // follows a link. False, with errno set, when that fails.
  bool create(const std::string& path, unsigned mode);

  // Gives the name `target` to the file, atomically; from then on it is no
  // longer removed. False, with errno set, when the rename fails.
  bool rename_to(const char* target);

  // Closes the descriptor; returns 0 or the errno of a failed close.
  int close();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  RemovalSlot slot_;
  std::string path_;  // empty when there is nothing to remove
  int fd_ = -1;
};

