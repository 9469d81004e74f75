// The tools as a calling script sees them when they are interrupted or meet a
// file size limit: an interrupted conversion leaves the card file as it was
// and ends by the signal; a limit makes the write fail with a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "test_support.h"

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

struct Child {
  pid_t pid = -1;
  int errors = -1;  // the read end of its standard error stream
};

struct ChildSetup {
  std::string output = "/dev/null";  // its standard output stream
  bool ignore_sigint = false;        // as a shell starts a job in the background
  rlim_t file_size_limit = RLIM_INFINITY;
};

// Starts `program` with its standard error stream in a pipe, so that the test
// can wait for its first words.
Child start(const std::string& program, const std::vector<std::string>& args, const ChildSetup& setup = {}) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  Child child;
  child.pid = ::fork();
  if (child.pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(setup.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) _exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    if (setup.ignore_sigint) ::signal(SIGINT, SIG_IGN);
    struct rlimit limit = {setup.file_size_limit, setup.file_size_limit};
    if (setup.file_size_limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    ::execv(program.c_str(), argv.data());
    _exit(127);
  }
  ::close(fds[1]);
  child.errors = fds[0];
  return child;
}

// Reads the child's standard error stream until it holds `text` and then
// `more` bytes, or it ends; returns what was read.
std::string read_errors_past(int fd, const std::string& text, size_t more = 0) {
  std::string got;
  char block[4096];
  while (got.find(text) == std::string::npos || got.size() < got.find(text) + text.size() + more) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n <= 0) break;
    got.append(block, static_cast<size_t>(n));
  }
  return got;
}

// Waits for the child, with the rest of its standard error stream read;
// returns the wait status.
int finish(Child& child, std::string* rest = nullptr) {
  char block[4096];
  ssize_t n;
  while ((n = ::read(child.errors, block, sizeof block)) > 0) {
    if (rest) rest->append(block, static_cast<size_t>(n));
  }
  ::close(child.errors);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0) {
  }
  return status;
}

bool ended_by(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

bool is_char_device(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

const char kForumcardBanner[] = "forumcard Version";
// The end of logcard's banner line: a progress mark (">" or "+") follows.
const char kFirstMark[] = "converter\r\n";

// Starts logcard on `log` into `card` and sends `sig` once the first mark
// arrives; returns the wait status.
int interrupt_logcard(const std::string& log, const std::string& card, int sig, const ChildSetup& setup = {}) {
  Child child = start(LOGCARD_PATH, {log, card}, setup);
  std::string said = read_errors_past(child.errors, kFirstMark, 1);
  EXPECT_NE(said.find("logcard Version"), std::string::npos) << said;
  ::kill(child.pid, sig);
  return finish(child);
}

// One log for every case, made once: large enough that each tool is still
// converting when a signal sent at its first words arrives.
TEST(Interrupted, AConversionLeavesTheCardFileAsItWas) {
  TempDir dir;
  const std::string log = dir.file("big.log");
  Child made = start(GENLOG_PATH, {"--size", "256M", "--seed", "5"}, {.output = log});
  ASSERT_EQ(finish(made), 0);

  const std::string card = dir.file("out.crd"), earlier = "#S\r\nold\r\n#E\r\n\r\n";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    write_file(card, earlier);
    int status = interrupt_logcard(log, card, sig);
    EXPECT_TRUE(ended_by(status, sig)) << sig << " " << status;
    EXPECT_EQ(read_file(card), earlier) << sig;
    EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"big.log", "out.crd"})) << sig;
  }

  // An absent card file stays absent.
  const std::string cards = dir.file("out.cards");
  Child forumcard = start(FORUMCARD_PATH, {log, cards, "/I"});
  read_errors_past(forumcard.errors, kForumcardBanner);
  ::kill(forumcard.pid, SIGINT);
  EXPECT_TRUE(ended_by(finish(forumcard), SIGINT));
  EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"big.log", "out.crd"}));

  // A link named as the card file and its target stay; so does a device.
  const std::string target = dir.file("target"), link = dir.file("link");
  write_file(target, earlier);
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_TRUE(ended_by(interrupt_logcard(log, link, SIGINT), SIGINT));
  EXPECT_EQ(read_file(link), earlier);
  struct stat link_st;
  EXPECT_TRUE(::lstat(link.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode));
  EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"big.log", "link", "out.crd", "target"}));
  ::unlink(link.c_str());
  ::unlink(target.c_str());
  EXPECT_TRUE(ended_by(interrupt_logcard(log, "/dev/null", SIGINT), SIGINT));
  EXPECT_TRUE(is_char_device("/dev/null"));

  // A signal ignored by whoever started the tool stays ignored: the run ends
  // as it would have, with its card file whole.
  int status = interrupt_logcard(log, card, SIGINT, {.ignore_sigint = true});
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st;
  ASSERT_EQ(::stat(card.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 1 << 20);
}

// Under a file size limit the write fails and is reported, and the program is
// not ended by SIGXFSZ.
TEST(FileSizeLimit, MakesTheWriteFail) {
  TempDir dir;
  const std::string log = dir.file("a.log");
  Child made = start(GENLOG_PATH, {"--size", "2M", "--seed", "6"}, {.output = log});
  ASSERT_EQ(finish(made), 0);
  const rlim_t limit = 16 * 1024;
  const struct {
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {LOGCARD_PATH, {log, dir.file("out.crd")}, 2, "Can't write output file: File too large\r\n"},
      {FORUMCARD_PATH, {log, dir.file("out.cards")}, 2, "Can't write output file: File too large\r\n"},
  };
  for (const auto& c : cases) {
    Child child = start(c.program, c.args, {.file_size_limit = limit});
    std::string errors;
    int status = finish(child, &errors);
    ASSERT_TRUE(WIFEXITED(status)) << c.program << " " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.program;
    EXPECT_TRUE(errors.size() >= c.message.size() &&
                errors.compare(errors.size() - c.message.size(), c.message.size(), c.message) == 0)
        << errors.substr(errors.size() > 200 ? errors.size() - 200 : 0);
  }

  // notepick's temporary file meets the limit: the old output stays.
  const std::string out = dir.file("NOTES.TXT");
  write_file(out, "");
  Child child = start(NOTEPICK_PATH, {log, out}, {.file_size_limit = limit});
  std::string errors;
  int status = finish(child, &errors);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_NE(errors.find("Error :Can't Update " + out + " \r\n"), std::string::npos) << errors.substr(0, 300);
  EXPECT_EQ(read_file(out), "");
}

}  // namespace
