#include "wildcard.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "sysio.h"

namespace notepick {

namespace {

constexpr char kWildcards[] = "*?";

// True when the entry is a regular file or a directory; false for anything
// else and for links that lead nowhere. Sets `failed` when it cannot tell.
bool is_file_or_directory(const std::string& path, bool& failed) {
  struct stat st;
  if (sys::stat(path.c_str(), &st) != 0) {
    failed = errno != ENOENT && errno != ELOOP;
    return false;
  }
  return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
}

// The matches of `pattern` in the directory `dir_part` (written with its "/",
// or empty for the current one). False when the directory cannot be read.
bool list_matches(const std::string& dir_part, const std::string& pattern, std::vector<std::string>& matches) {
  DIR* dir = sys::opendir(dir_part.empty() ? "." : dir_part.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR;
  bool failed = false;
  for (;;) {
    errno = 0;
    struct dirent* entry = sys::readdir(dir);
    if (!entry) {
      failed = errno != 0;
      break;
    }
    const char* name = entry->d_name;
    if (name[0] == '.' || !wildcard_match(pattern.c_str(), name)) continue;
    std::string path = dir_part + name;
    if (is_file_or_directory(path, failed)) matches.push_back(std::move(path));
    if (failed) break;
  }
  sys::closedir(dir);
  return !failed;
}

bool expand_argument(const std::string& arg, std::vector<std::string>& expanded) {
  size_t wildcard = arg.find_first_of(kWildcards);
  size_t slash = arg.rfind('/');
  bool in_last_component = wildcard != std::string::npos && (slash == std::string::npos || wildcard > slash);
  if (!in_last_component) {
    expanded.push_back(arg);
    return true;
  }
  size_t name_start = slash == std::string::npos ? 0 : slash + 1;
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
    } else if (*pattern == '?' || *pattern == *name) {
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
