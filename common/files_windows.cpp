#include <cstdlib>

#include "common/files.h"

bool is_directory_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

size_t directory_part_length(std::string_view path) {
  size_t separator = path.find_last_of("/\\:");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

// "C:\dir", "C:/dir", "\dir" (the current drive's root) and "\\server\share".
// "C:name" is relative to the current directory of drive C, and so is no
// absolute path, but its directory part "C:" stays with it.
bool is_absolute_path(std::string_view path) {
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
  return path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

namespace {
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool same_name_byte(char pattern, char name) { return ascii_lower(pattern) == ascii_lower(name); }

std::vector<const char*> temp_directory_candidates() { return {std::getenv("TMP"), std::getenv("TEMP")}; }
