/*
 * Gives the POSIX rules for paths and names, where "/" alone separates directories and names match
 * byte for byte.
 */
#include <cstdlib>

#include "common/files.h"

bool is_directory_separator(char c) { return c == '/'; }

size_t directory_part_length(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

bool is_absolute_path(std::string_view path) { return !path.empty() && path[0] == '/'; }

bool same_name_byte(char pattern, char name) { return pattern == name; }

std::vector<const char*> temp_directory_candidates() {
  // A later setenv or putenv can invalidate the pointers getenv returns.
  return {std::getenv("TMP"), std::getenv("TMPDIR"), "/tmp"};
}
