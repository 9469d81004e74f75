/*
 * Starts a program as a child with fork and execve and hands back its exit status with what it
 * wrote. run() sends both output streams to files in a temporary directory and reads them once the
 * child has ended, while the two run_with_ functions put one stream on a pipe or pseudo-terminal
 * and drain it before waiting. The argument and environment arrays are built before the fork, so
 * the child has little but system calls to make before execve.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "test_support.h"
#include "test_support_system.h"

extern char** environ;

namespace testing_support {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the six X's in place, hence the writable,
  // null-terminated copy below.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/bbslogtest.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  // With an error code passed, a failed removal is ignored rather than thrown out of the
  // destructor.
  std::filesystem::remove_all(path_, ec);
}

bool file_exists(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
  return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> system_environment() {
  std::vector<std::string> all;
  for (char** e = environ; *e; ++e) all.push_back(*e);
  return all;
}

namespace {

// The pointers lead into `strings`, which must outlive them and stay unchanged; the null at the
// end tells execve where the array stops.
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
  // Exit code 3 gives 3; death by signal 9 gives 128 + 9 = 137, as shells report it.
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

namespace {

// Runs `program` with the descriptor `stream` (1 or 2) on a terminal or a
// pipe, read to its end into `into`; the other one goes to `other_path`.
RunResult run_with_stream_on(int stream, ErrorChannel channel, const std::string& program,
                             const std::vector<std::string>& args, const std::vector<std::string>& env,
                             const std::string& other_path) {
  int reader = -1, writer = -1;
  if (channel == ErrorChannel::terminal) {
    reader = open_raw_terminal(writer);
  } else {
    int ends[2];
    if (pipe(ends) == 0) reader = ends[0], writer = ends[1];
  }
  if (reader < 0) throw std::runtime_error("no terminal or pipe for the stream");
  std::vector<std::string> all_env = environment_with(env);
  std::vector<std::string> all_args{program};
  all_args.insert(all_args.end(), args.begin(), args.end());
  std::vector<char*> argv = pointers_to(all_args), envp = pointers_to(all_env);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // Open for writing too, since it also takes the other output stream when `other_path` is
    // empty.
    int in = ::open("/dev/null", O_RDWR);
    int other = other_path.empty() ? in : ::open(other_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // `_exit` leaves the stdio buffers copied by the fork unflushed. Status 126 means the set-up
    // failed, 127 that execve did.
    if (in < 0 || other < 0) _exit(126);
    dup2(in, 0);
    dup2(other, stream == 1 ? 2 : 1);
    dup2(writer, stream);
    close(reader);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The child has its own copy; one kept open here would stop read() from ever reporting the end.
  close(writer);
  // A terminal's master reports EIO once the last holder of the slave is gone.
  RunResult r;
  std::string& into = stream == 1 ? r.output : r.errors;
  char block[4096];
  for (;;) {
    // Reading comes before wait_for, because a child that fills the pipe blocks until it is
    // drained.
    ssize_t n = read(reader, block, sizeof block);
    if (n > 0) {
      into.append(block, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(reader);
  r.status = wait_for(pid);
  return r;
}

}  // namespace

RunResult run_with_errors_on(ErrorChannel channel, const std::string& program,
                             const std::vector<std::string>& args, const std::vector<std::string>& env) {
  return run_with_stream_on(2, channel, program, args, env, "");
}

RunResult run_with_output_on(ErrorChannel channel, const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
  // Has to live until the file is read, as its destructor removes the directory.
  TempDir capture;
  std::string err_path = capture.file("stderr");
  RunResult r = run_with_stream_on(1, channel, program, args, env, err_path);
  r.errors = read_file(err_path);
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
    // Comes after the opens, so that capture paths under a relative TMPDIR still resolve; a
    // relative `program` is then looked up from `directory`.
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
