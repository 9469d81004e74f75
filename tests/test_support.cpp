#include "test_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "test_support_system.h"

namespace testing_support {

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

namespace {
std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }
}  // namespace

// The environment with `env` in place of any entries of the same names, and
// LC_ALL=C unless `env` sets LC_ALL: the tools' messages and option texts
// follow the locale, and CI runs under a UTF-8 one.
std::vector<std::string> environment_with(const std::vector<std::string>& env) {
  std::vector<std::string> names{"LC_ALL"};
  for (const auto& e : env) names.push_back(name_of(e));
  std::vector<std::string> all_env;
  for (const std::string& e : system_environment()) {
    if (std::find(names.begin(), names.end(), name_of(e)) == names.end()) all_env.push_back(e);
  }
  bool sets_locale = std::any_of(env.begin(), env.end(), [](const std::string& e) { return name_of(e) == "LC_ALL"; });
  if (!sets_locale) all_env.push_back("LC_ALL=C");
  all_env.insert(all_env.end(), env.begin(), env.end());
  return all_env;
}

}  // namespace testing_support
