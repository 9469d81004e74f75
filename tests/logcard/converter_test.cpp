// The line loop on a log whose reading fails part way, which no file on disk
// can do: a socket whose peer went away with unread data reports
// ECONNRESET after the bytes it had delivered.
#include "logcard/converter.h"
#include "logcard/line_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/sysio.h"
#include "test_support.h"

using namespace logcard;

using testing_support::TempDir;

namespace {

#ifdef _WIN32
// No sockets for a descriptor here: the bytes come from a pipe, and the read
// after them fails as a reset connection would.
struct FailingLog {
  explicit FailingLog(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    read_fd = fds[0];
    EXPECT_EQ(::write(fds[1], bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    ::close(fds[1]);
    sys::inject_fault(sys::Call::read, 2, ECONNRESET);
  }
  ~FailingLog() { sys::clear_fault(); }
  int read_fd;
};
#else
struct FailingLog {
  explicit FailingLog(const std::string& bytes) {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    read_fd = fds[0];
    EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(::write(fds[0], "x", 1), 1);  // left unread by the peer
    ::close(fds[1]);
  }
  int read_fd;
};
#endif

// Converts the log and returns the card file's bytes.
std::string convert(const std::string& log, Stop expected_stop) {
  TempDir dir;
  std::string card = dir.file("card"), errors = dir.file("err");
  {
    FailingLog failing(log);
    InputStream in(failing.read_fd, StreamMode::text);
    OutputStream out(::open(card.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    OutputStream err(::open(errors.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    LogcardRun run(in, out, err);
    EXPECT_EQ(convert_log(run, SkipPolicy::plain_lines), expected_stop);
    EXPECT_EQ(in.error(), ECONNRESET);
  }
  return testing_support::read_file(card);
}

const char kHeader[] = "Note 0001 (X)\r\n[ BASENOTE ] 0001\r\nTitle: t\r\n";

TEST(ConvertLog, ReadFailureInTheBodyClosesTheCard) {
  std::string card = convert(std::string(kHeader) + "Size 1 b Date: Sun 12/05/93 From: ID\r\nbody\r\n",
                             Stop::read_failed);
  ASSERT_GE(card.size(), 14u);
  EXPECT_EQ(card.substr(card.size() - 14), "\r\nbody\r\n#E\r\n\r\n");
}

TEST(ConvertLog, ReadFailureInTheHeaderLinesWritesNoCard) {
  EXPECT_EQ(convert(kHeader, Stop::read_failed), "");
}

TEST(ConvertLog, ReadFailureBetweenMessages) {
  std::string card = convert(std::string(kHeader) + "Size 1 b Date: Sun 12/05/93 From: ID\r\nOPEN>\r\n",
                             Stop::read_failed);
  EXPECT_EQ(card.substr(card.size() - 6), "#E\r\n\r\n");
}

}  // namespace
