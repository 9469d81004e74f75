/*
 * Picks a directory for the temporary file, then tries numbered names in it until an exclusive
 * creation succeeds. Creation itself is the test for a free name, so no other process can take the
 * name in between.
 */
#include "notepick/tempname.h"

#include <cerrno>
#include <cstdlib>

#include "common/files.h"
#include "common/sysio.h"

namespace notepick {

namespace {
constexpr char kTempPrefix[] = "TEMP";
// Prefix and number together stay a DOS base name: 8 characters.
constexpr size_t kTempBaseMax = 8;
constexpr int kFirstTempNumber = 2;

bool is_directory(const char* path) {
  sys::Stat st;
  return sys::stat(path, &st) == 0 && st.directory();
}
}  // namespace

std::string temp_directory(const std::vector<const char*>& candidates) {
  std::string dir = ".";
  for (const char* candidate : candidates) {
    if (candidate && *candidate && is_directory(candidate)) {
      dir = candidate;
      break;
    }
  }
  if (!is_directory_separator(dir.back())) dir += '/';
  return dir;
}

std::string temp_directory_from_environment() {
  return temp_directory(temp_directory_candidates());
}

std::string temp_name(const std::string& directory, int number) {
  std::string base = kTempPrefix + std::to_string(number);
  // The prefix leaves room for four digits: 9999 gives TEMP9999, and 10000 gives the empty text
  // that ends the loop in create_temp_file.
  if (base.size() > kTempBaseMax) return "";
  return directory + base;
}

TempResult create_temp_file(ScratchFile& file, const std::string& directory, std::string& failed_name) {
  for (int number = kFirstTempNumber;; ++number) {
    std::string name = temp_name(directory, number);
    if (name.empty()) return TempResult::no_name;
    if (file.create(name, 0600)) return TempResult::created;
    // Only a taken name is worth another number; a missing permission, say, would fail for the
    // next one too.
    if (errno != EEXIST) {
      failed_name = name;
      return TempResult::cannot_create;
    }
  }
}

}  // namespace notepick
