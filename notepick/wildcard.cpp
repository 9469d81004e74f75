#include "notepick/wildcard.h"

#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "common/sysio.h"

namespace notepick {

namespace {

constexpr char kWildcards[] = "*?";

// True when the entry is a regular file or a directory; false for anything
// else and for links that lead nowhere. Sets `failed` when it cannot tell.
bool is_file_or_directory(const std::string& path, bool& failed) {
  sys::Stat st;
  if (sys::stat(path.c_str(), &st) != 0) {
    failed = errno != ENOENT && errno != ELOOP;
    return false;
  }
  return st.regular() || st.directory();
}

// The matches of `pattern` in the directory `dir_part` (written with its "/",
// or empty for the current one). False when the directory cannot be read.
bool list_matches(const std::string& dir_part, const std::string& pattern, std::vector<std::string>& matches) {
  std::vector<std::string> names;
  int listed = sys::list_directory(dir_part.empty() ? "." : dir_part.c_str(), names);
  if (listed == -1) return errno == ENOENT || errno == ENOTDIR;  // no such directory: no matches
  if (listed != 0) return false;
  bool failed = false;
  for (const std::string& name : names) {
    if (name[0] == '.' || !wildcard_match(pattern.c_str(), name.c_str())) continue;
    std::string path = dir_part + name;
    if (is_file_or_directory(path, failed)) matches.push_back(std::move(path));
    if (failed) break;
  }
  return !failed;
}

bool expand_argument(const std::string& arg, std::vector<std::string>& expanded) {
  size_t wildcard = arg.find_first_of(kWildcards);
  size_t name_start = directory_part_length(arg);
  bool in_last_component = wildcard != std::string::npos && wildcard >= name_start;
  if (!in_last_component) {
    expanded.push_back(arg);
    return true;
  }
  std::vector<std::string> matches;
  if (!list_matches(arg.substr(0, name_start), arg.substr(name_start), matches)) return false;
  if (matches.empty()) {
    expanded.push_back(arg);
    return true;
  }
  std::sort(matches.begin(), matches.end());
  expanded.insert(expanded.end(), matches.begin(), matches.end());
  return true;
}

}  // namespace

bool wildcard_match(const char* pattern, const char* name) {
  const char* star = nullptr;  // the last "*" seen, and where its run now ends
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || same_name_byte(*pattern, *name)) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

bool expand_arguments(const std::vector<std::string>& args, std::vector<std::string>& expanded,
                      std::string& failed) {
  for (const std::string& arg : args) {
    if (!expand_argument(arg, expanded)) {
      failed = arg;
      return false;
    }
  }
  return true;
}

}  // namespace notepick
