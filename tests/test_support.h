// Helpers shared by the tests: scratch directories, whole-file reads and
// writes, and running a built tool as a child process.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include "windows_shims.h"
// Skips a test that needs what Windows lacks, saying what.
#define POSIX_ONLY(reason) GTEST_SKIP() << "Windows has no " << reason
#else
#define POSIX_ONLY(reason) static_cast<void>(0)
#endif

namespace testing_support {

#ifdef _WIN32
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// A fresh directory under the system's temporary directory, removed with all
// it holds when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);  // lstat: a dangling link exists
// The names in a directory, sorted: what a run left there.
std::vector<std::string> names_in(const std::string& directory);

// Shift JIS text written as UTF-8 in the test source is not what the tools
// see; tests spell Japanese bytes with escapes. CRLF turns "\n" into "\r\n".
std::string crlf(const std::string& text);

struct RunResult {
  int status = -1;     // exit status, or 128 + signal
  std::string errors;  // everything written to the standard error stream
  std::string output;  // everything written to the standard output stream
};

// Runs `program` with `args` in `directory` (empty: the current one), with the
// standard input from /dev/null. `env` entries ("NAME=value") replace those of
// the environment; LC_ALL is C unless they set it.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& directory = "", const std::vector<std::string>& env = {});

// The same with the standard error stream on a pseudo-terminal (in raw mode,
// so that the bytes read are the bytes written) or a pipe, read to its end;
// the standard input and output are /dev/null.
enum class ErrorChannel { terminal, pipe };
RunResult run_with_errors_on(ErrorChannel channel, const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env);

// The standard output stream on a pseudo-terminal in raw mode or a pipe,
// read to its end, and the standard error stream into `errors`; POSIX
// systems only.
RunResult run_with_output_on(ErrorChannel channel, const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env);

}  // namespace testing_support
