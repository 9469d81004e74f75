#include "test_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/bbslogtest.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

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

bool file_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

namespace {

std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The environment with `env` in place of any entries of the same names, and
// LC_ALL=C unless `env` sets LC_ALL: the tools' messages and option texts
// follow the locale, and CI runs under a UTF-8 one.
std::vector<std::string> environment_with(const std::vector<std::string>& env) {
  std::vector<std::string> names{"LC_ALL"};
  for (const auto& e : env) names.push_back(name_of(e));
  std::vector<std::string> all_env;
  for (char** e = environ; *e; ++e) {
    if (std::find(names.begin(), names.end(), name_of(*e)) == names.end()) all_env.push_back(*e);
  }
  bool sets_locale = std::any_of(env.begin(), env.end(), [](const std::string& e) { return name_of(e) == "LC_ALL"; });
  if (!sets_locale) all_env.push_back("LC_ALL=C");
  all_env.insert(all_env.end(), env.begin(), env.end());
  return all_env;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int wait_for(pid_t pid) {
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Opens a pseudo-terminal in raw mode, so that its bytes come out as written
// (no LF to CR LF); returns the master and sets `slave`, or -1.
int open_raw_terminal(int& slave) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
  const char* name = ptsname(master);
  slave = name ? ::open(name, O_RDWR | O_NOCTTY) : -1;
  struct termios raw;
  if (slave < 0 || tcgetattr(slave, &raw) != 0) return -1;
  cfmakeraw(&raw);
  if (tcsetattr(slave, TCSANOW, &raw) != 0) return -1;
  return master;
}

}  // namespace

RunResult run_with_errors_on(ErrorChannel channel, const std::string& program,
                             const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int reader = -1, writer = -1;
  if (channel == ErrorChannel::terminal) {
    reader = open_raw_terminal(writer);
  } else {
    int ends[2];
    if (pipe(ends) == 0) reader = ends[0], writer = ends[1];
  }
  if (reader < 0) throw std::runtime_error("no terminal or pipe for the standard error stream");
  std::vector<std::string> all_env = environment_with(env);
  std::vector<std::string> all_args{program};
  all_args.insert(all_args.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers_to(all_args), envp = pointers_to(all_env);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDWR);
    if (in < 0) _exit(126);
    dup2(in, 0);
    dup2(in, 1);
    dup2(writer, 2);
    close(reader);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(writer);
  // A terminal's master reports EIO once the last holder of the slave is gone.
  RunResult r;
  char block[4096];
  for (;;) {
    ssize_t n = read(reader, block, sizeof block);
    if (n > 0) {
      r.errors.append(block, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(reader);
  r.status = wait_for(pid);
  return r;
}

RunResult run(const std::string& program, const std::vector<std::string>& args,
              const std::string& directory, const std::vector<std::string>& env) {
  TempDir capture;
  std::string err_path = capture.file("stderr"), out_path = capture.file("stdout");
  std::vector<std::string> all_env = environment_with(env);

  std::vector<std::string> all_args{program};
  all_args.insert(all_args.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers_to(all_args), envp = pointers_to(all_env);

  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  RunResult r;
  r.status = wait_for(pid);
  r.errors = read_file(err_path);
  r.output = read_file(out_path);
  return r;
}

}  // namespace testing_support
