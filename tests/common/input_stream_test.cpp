#include "common/input_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "common/sysio.h"
#include "random_log.h"
#include "test_support.h"

using testing_support::TempDir;

namespace {

std::vector<std::string> read_all(const std::string& bytes, StreamMode mode, bool* failed = nullptr) {
  TempDir dir;
  std::string path = dir.file("in");
  testing_support::write_file(path, bytes);
  InputStream in(::open(path.c_str(), O_RDONLY), mode);
  std::vector<std::string> lines;
  LineBuffer line;
  while (in.read_line(line)) {
    EXPECT_LE(line.length, kLineMax);
    EXPECT_EQ(line.text[line.length], '\0');
    lines.emplace_back(line.text, line.length);
  }
  EXPECT_TRUE(in.at_end() || in.failed());
  if (failed) *failed = in.failed();
  return lines;
}

// What a DOS text-mode stream with a 256-byte line read gives, byte by byte.
std::vector<std::string> reference_lines(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size() && bytes[i] != 0x1A; ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text += bytes[i];
  }
  std::vector<std::string> lines;
  std::string piece;
  for (char c : text) {
    piece += c;
    if (c == '\n' || piece.size() == kLineMax) lines.push_back(std::move(piece)), piece.clear();
  }
  if (!piece.empty()) lines.push_back(piece);
  return lines;
}

struct TextCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

TEST(InputStream, TextModeLines) {
  std::string x254(254, 'x'), x255(255, 'x'), x300(300, 'x');
  const TextCase cases[] = {
      {"crlf becomes lf", "ab\r\ncd\r\n", {"ab\n", "cd\n"}},
      {"bare lf stays", "ab\ncd\n", {"ab\n", "cd\n"}},
      {"lone cr kept", "a\rb\r\n", {"a\rb\n"}},
      {"cr cr lf keeps the first", "a\r\r\n", {"a\r\n"}},
      {"cr at end of file kept", "ab\r", {"ab\r"}},
      {"last line without newline", "ab\r\ncd", {"ab\n", "cd"}},
      {"ctrl-z ends the file", "ab\r\ncd\x1a" "ef\r\n", {"ab\n", "cd"}},
      {"cr before ctrl-z kept", "ab\r\x1a\n", {"ab\r"}},
      {"ctrl-z first", "\x1a" "ab\n", {}},
      {"empty file", "", {}},
      {"nul inside a line", std::string("a\0b\r\n", 5), {std::string("a\0b\n", 4)}},
      {"254 bytes and crlf fit one read", x254 + "\r\n", {x254 + "\n"}},
      {"255 bytes leave the lf for the next read", x255 + "\r\n", {x255, "\n"}},
      {"long line in pieces", x300 + "\r\n", {x255, std::string(45, 'x') + "\n"}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_all(c.bytes, StreamMode::text), c.lines) << c.name;
}

TEST(InputStream, BinaryModeKeepsEveryByte) {
  std::string bytes = "ab\r\ncd\x1a\r\n" + std::string(300, 'y');
  auto lines = read_all(bytes, StreamMode::binary);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ab\r\n");
  EXPECT_EQ(lines[1], "cd\x1a\r\n");
  EXPECT_EQ(lines[2], std::string(255, 'y'));
  EXPECT_EQ(lines[3], std::string(45, 'y'));
}

TEST(InputStream, BinaryOffsetsAPositionedStreamAndBlocks) {
  TempDir dir;
  std::string path = dir.file("in");
  testing_support::write_file(path, "one\r\ntwo\r\nthree\r\n");
  InputStream in(::open(path.c_str(), O_RDONLY), StreamMode::binary);
  LineBuffer line;
  ASSERT_TRUE(in.read_line(line));
  EXPECT_EQ(in.tell(), 5u);
  ASSERT_TRUE(in.read_line(line));
  EXPECT_EQ(in.tell(), 10u);
  // A second stream from an offset on, with positioned reads, as a stretch of
  // a parallel run reads the log.
  InputStream from(in.fd(), StreamMode::binary, 5);
  EXPECT_EQ(from.tell(), 5u);
  char block[8];
  EXPECT_EQ(from.read_block(block, 8), 8u);
  EXPECT_EQ(std::string(block, 8), "two\r\nthr");
  EXPECT_EQ(from.tell(), 13u);
  EXPECT_EQ(from.read_block(block, 8), 4u);
  EXPECT_TRUE(from.at_end());
}

#ifdef _WIN32
TEST(InputStream, DirectoryFailsOnFirstRead) {
  POSIX_ONLY("directory that opens as a file (opening it fails with EISDIR instead)");
}
#else
TEST(InputStream, DirectoryFailsOnFirstRead) {
  TempDir dir;
  InputStream in(::open(dir.path().c_str(), O_RDONLY), StreamMode::text);
  LineBuffer line;
  EXPECT_FALSE(in.read_line(line));
  EXPECT_TRUE(in.failed());
  EXPECT_FALSE(in.at_end());
  EXPECT_EQ(in.error(), EISDIR);
}
#endif

#ifdef F_GETPIPE_SZ
// A pipe read as a stream is widened so that its writer keeps ahead; what is
// read is the same.
TEST(InputStream, APipeIsWidened) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  InputStream in(fds[0], StreamMode::text);
  EXPECT_GE(::fcntl(fds[0], F_GETPIPE_SZ), 1 << 20);
  ASSERT_EQ(::write(fds[1], "a\r\n", 3), 3);
  ::close(fds[1]);
  LineBuffer line;
  ASSERT_TRUE(in.read_line(line));
  EXPECT_STREQ(line.text, "a\n");
  EXPECT_FALSE(in.read_line(line));
  EXPECT_TRUE(in.at_end());
}

// A widened pipe is read in blocks of a quarter of it, which cut lines at
// other places than a file's blocks: the pieces stay the line read's.
TEST(InputStream, AWidePipeIsReadInLargeBlocks) {
  std::string bytes = testing_support::random_log(7, 700 * 1024);
  std::erase(bytes, '\x1a');  // the whole log is read
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  InputStream in(fds[0], StreamMode::text);
  ASSERT_GE(::fcntl(fds[0], F_GETPIPE_SZ), 1 << 20);
  for (size_t at = 0; at < bytes.size();) {
    ssize_t n = ::write(fds[1], bytes.data() + at, bytes.size() - at);
    ASSERT_GT(n, 0);
    at += static_cast<size_t>(n);
  }
  ::close(fds[1]);
  sys::start_trace();
  std::vector<std::string> pieces;
  LineBuffer line;
  while (in.read_line(line)) pieces.emplace_back(line.text, line.length);
  std::vector<sys::TracedCall> calls = sys::stop_trace();
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(pieces, reference_lines(bytes));
  long reads = std::count_if(calls.begin(), calls.end(), [](const sys::TracedCall& c) { return c.kind == sys::Call::read; });
  EXPECT_LE(reads, 4);  // three blocks and the end; 64 KiB blocks would take 12
}
#endif

// Random logs made of the bytes that matter, long enough to cross block
// boundaries at every kind of byte, against the byte-by-byte reference.
TEST(InputStream, MatchesReferenceOnRandomInput) {
  std::mt19937 rng(12345);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', 0x1A, '\0'};
  for (int round = 0; round < 40; ++round) {
    size_t size = rng() % (3 * InputStream::kBlockSize);
    int zmod = round % 2 ? 7 : 8;  // half the rounds without Ctrl-Z
    std::string bytes(size, 'a');
    for (auto& b : bytes) {
      unsigned r = rng();
      b = r % 16 == 0 ? alphabet[(r >> 8) % zmod] : static_cast<char>('a' + (r >> 8) % 26);
      if (r % 97 == 1) b = '\r';
    }
    EXPECT_EQ(read_all(bytes, StreamMode::text), reference_lines(bytes)) << "round " << round;
  }
}

// The fast path against the line read: reading a log with take_plain_lines
// between the line reads must give the very pieces of the line read alone
// (each line of a run being one piece: in text mode with its CR LF as LF),
// and no run line may begin with a lead.
TEST(InputStream, PlainLineRunsAreExactlyTheLineReadsPieces) {
  const std::string_view leads[] = {"#", "Note ", "<", std::string_view("\0", 1), "[ IN", "\x1b[m"};
  const LineStarts starts{leads[0], leads[1], leads[2], leads[3], leads[4], leads[5]};
  auto begins_with_a_lead = [&leads](std::string_view line) {
    for (std::string_view lead : leads) {
      if (line.substr(0, lead.size()) == lead) return true;
    }
    return false;
  };
  for (StreamMode mode : {StreamMode::text, StreamMode::binary}) {
    bool text = mode == StreamMode::text;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      std::string bytes = testing_support::random_log(seed, seed % 3 == 0 ? 200000 : 20000);
      std::string where = std::string(text ? "text" : "binary") + " seed " + std::to_string(seed);
      TempDir dir;
      std::string path = dir.file("in");
      testing_support::write_file(path, bytes);
      InputStream in(::open(path.c_str(), O_RDONLY), mode);
      std::vector<std::string> pieces;
      LineBuffer line;
      for (int turn = 0;; ++turn) {
        // Now and then no fast path, so that runs begin at every kind of place.
        std::string_view run = turn % 7 == 3 ? std::string_view() : in.take_plain_lines(starts);
        for (size_t at = 0; at < run.size();) {
          size_t lf = run.find('\n', at);
          ASSERT_NE(lf, std::string_view::npos) << where;
          EXPECT_FALSE(begins_with_a_lead(run.substr(at, lf - at))) << where;
          if (text) {
            ASSERT_GE(lf, at + 1) << where;
            ASSERT_EQ(run[lf - 1], '\r') << where;
            pieces.push_back(std::string(run.substr(at, lf - 1 - at)) + "\n");
          } else {
            pieces.emplace_back(run.substr(at, lf + 1 - at));
          }
          at = lf + 1;
        }
        if (!in.read_line(line)) break;
        pieces.emplace_back(line.text, line.length);
      }
      EXPECT_TRUE(in.at_end()) << where;
      EXPECT_EQ(pieces, text ? reference_lines(bytes) : read_all(bytes, mode)) << where;
    }
  }
}

// In text mode read_block gives the translated text, a CR LF across two
// blocks included.
TEST(InputStream, TextModeBlocksMatchReference) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    std::string bytes = testing_support::random_log(seed, 3 * InputStream::kBlockSize);
    std::string expected;
    for (const auto& piece : reference_lines(bytes)) expected += piece;
    TempDir dir;
    std::string path = dir.file("in");
    testing_support::write_file(path, bytes);
    InputStream in(::open(path.c_str(), O_RDONLY), StreamMode::text);
    std::string text;
    char block[1000];
    while (size_t n = in.read_block(block, sizeof block)) text.append(block, n);
    EXPECT_EQ(text, expected) << "seed " << seed;
  }
}

}  // namespace
