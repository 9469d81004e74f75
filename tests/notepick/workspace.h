// A scratch setting for running notepick: a work directory holding the logs
// and a separate directory for its temporary file.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace notepick_test {

inline std::string fixture(const std::string& name) {
  return testing_support::read_file(std::string(FIXTURES_DIR) + "/notepick/" + name);
}

inline bool is_lock_file(const std::string& name) {
  const std::string suffix = ".npk-lock";
  return name[0] == '.' && name.size() > suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The names in `dir` but for the lock files that every output keeps beside
// it by design (the lock's own tests look for them).
inline std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != ".." && !is_lock_file(name)) names.push_back(name);
    }
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Polls `done` for up to ten seconds: for a test that waits on another
// process it cannot hear from.
inline bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct Workspace {
  // Kept apart so that a leftover temporary file shows in temp_files() and does not mix with the
  // logs and outputs in files().
  testing_support::TempDir work, tmp;

  std::string path(const std::string& name) const { return work.file(name); }
  void put(const std::string& name, const std::string& bytes) const { testing_support::write_file(path(name), bytes); }
  void put_fixture(const std::string& name) const { put(name, fixture(name)); }
  std::string read(const std::string& name) const { return testing_support::read_file(path(name)); }
  std::vector<std::string> files() const { return entries(work.path()); }
  std::vector<std::string> temp_files() const { return entries(tmp.path()); }

  testing_support::RunResult run(const std::vector<std::string>& args) const {
    // Runs in the work directory, so arguments can be bare file names, and points TMP at the other
    // directory to have the temporary file made there.
    return testing_support::run(NOTEPICK_PATH, args, work.path(), {"TMP=" + tmp.path()});
  }
};

}  // namespace notepick_test
