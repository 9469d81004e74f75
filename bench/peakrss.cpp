// peakrss: runs a command and prints the peak resident memory of it and its
// children, in KiB, on the standard output stream (the tools never use it).
// The exit status is the command's, or 127 when it cannot be started.
//
//   peakrss COMMAND [ARGUMENT...]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: peakrss COMMAND [ARGUMENT...]\n");
    return 2;
  }
  pid_t pid;
  int error = posix_spawnp(&pid, argv[1], nullptr, nullptr, argv + 1, environ);
  if (error != 0) {
    std::fprintf(stderr, "peakrss: %s: %s\n", argv[1], std::strerror(error));
    return 127;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("peakrss: waitpid");
      return 127;
    }
  }
  struct rusage usage;
  getrusage(RUSAGE_CHILDREN, &usage);
  std::printf("%ld\n", usage.ru_maxrss);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
