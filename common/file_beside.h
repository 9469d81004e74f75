// Replacing a file through a new one beside it, so that its name holds the
// whole old file or the whole new one at every moment: which file a name
// finally stands for, the new file's name and rights, and the flush that
// makes the rename last.
#pragma once

#include <string>

#include "common/scratch_file.h"
#include "common/sysio.h"

// The name a replacement must take: the path itself, or the file that its
// chain of symbolic links finally names (relative links taken from their own
// directory), so that the link stays and its target is replaced.
struct LinkTarget {
  std::string path;
  bool exists = false;
  sys::Stat st;  // of the file at `path`, when it exists
};

// False, with errno set, when a name in the chain cannot be looked up or read,
// or the chain is too long to be anything but a loop.
bool final_link_target(const std::string& path, LinkTarget& target);

// Everything up to and including the last directory separator, or "" for a
// bare name.
std::string directory_part(const std::string& path);

// Creates `stem` + "<pid>-<n>" + `suffix` for the first n whose name is free,
// so that two runs beside one file never meet. False, with errno set, when
// creating fails for another reason than a name taken, or every name is.
bool create_numbered(ScratchFile& file, const std::string& stem, const std::string& suffix, unsigned mode);

// Gives the file open as `fd` the permission bits (on Windows the attributes)
// of `old`, and its owner and group where the process may set them; false,
// with errno set, when the bits cannot be set.
bool take_over_ownership(int fd, const sys::Stat& old);

// Flushes a rename in directory `dir` ("" for the current one) to disk. The
// file is whole under its name by then, so a file system that cannot sync a
// directory changes nothing that could be reported.
void sync_directory(const std::string& dir);
