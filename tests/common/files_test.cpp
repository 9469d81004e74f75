// The system-call layer and the path syntax under the tools, on each system:
// what the tools rely on when they compare files, read one from several
// threads, replace one or take a name apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/sysio.h"
#include "test_support.h"

using testing_support::kWindows;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

TEST(PathSyntax, DirectoryPartAndAbsoluteNames) {
  // The directory part includes its last separator: "dir/name.log" gives 4. On POSIX a backslash
  // is an ordinary character, so "C:\logs\a.log" has no directory part there, while on Windows
  // "C:\logs\" makes 8. A bare drive counts as a directory part of 2 but does not make the name
  // absolute.
  struct Case {
    const char* path;
    size_t posix_dir, windows_dir;  // the directory part's length on each system
    bool posix_absolute, windows_absolute;
  };
  const Case cases[] = {
      {"name.log", 0, 0, false, false},
      {"dir/name.log", 4, 4, false, false},
      {"/dir/name.log", 5, 5, true, true},
      {"dir\\name.log", 0, 4, false, false},
      {"C:\\logs\\a.log", 0, 8, false, true},
      {"C:/logs/a.log", 8, 8, false, true},
      {"C:a.log", 0, 2, false, false},  // relative to drive C's current directory
      {"\\\\server\\share\\a.log", 0, 15, false, true},
      {"dir/", 4, 4, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(directory_part_length(c.path), kWindows ? c.windows_dir : c.posix_dir);
    EXPECT_EQ(is_absolute_path(c.path), kWindows ? c.windows_absolute : c.posix_absolute);
  }
  EXPECT_TRUE(is_directory_separator('/'));
  EXPECT_EQ(is_directory_separator('\\'), kWindows);
}

TEST(NameBytes, OnlyWindowsFoldsAsciiLetters) {
  EXPECT_TRUE(same_name_byte('a', 'a'));
  EXPECT_EQ(same_name_byte('a', 'A'), kWindows);
  EXPECT_EQ(same_name_byte('Z', 'z'), kWindows);
  // The two bytes of each pair are 0x20 apart, as an upper and a lower case letter are, yet they
  // are not two cases of one letter. A fold that merely shifted by 0x20 or masked that bit without
  // checking for a letter would join some of them.
  for (auto [a, b] : {std::pair{'@', '`'}, {'[', '{'}, {'\x82', '\xA2'}, {'1', 'Q'}}) EXPECT_FALSE(same_name_byte(a, b));
}

// Where temporary files go: TMP first everywhere, then TMPDIR and /tmp on
// POSIX, TEMP on Windows (and the current directory after them).
TEST(TempDirectory, CandidatesComeFromTheEnvironmentInTheSystemsOrder) {
  const char* second = kWindows ? "TEMP" : "TMPDIR";
  // The environment belongs to the whole test process, so the old values are put back at the end.
  // The flag tells a variable that was unset from one set to an empty string.
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  } saved[] = {{"TMP", false, ""}, {second, false, ""}};
  for (Saved& v : saved) {
    const char* value = std::getenv(v.name);
    v.set = value != nullptr;
    // Copied, because the pointer from getenv may no longer hold once setenv changes the variable.
    if (value) v.value = value;
  }
  ::setenv("TMP", "first-dir", 1);
  ::setenv(second, "second-dir", 1);
  std::vector<const char*> candidates = temp_directory_candidates();
  ASSERT_EQ(candidates.size(), kWindows ? 2u : 3u);
  EXPECT_STREQ(candidates[0], "first-dir");
  EXPECT_STREQ(candidates[1], "second-dir");
  if (!kWindows) {
    EXPECT_STREQ(candidates[2], "/tmp");
  }
  ::unsetenv("TMP");
  candidates = temp_directory_candidates();
  // An unset variable leaves a null in its place instead of moving the next candidate up, so
  // whoever walks the list has to pass over nulls.
  EXPECT_EQ(candidates[0], nullptr);
  for (const Saved& v : saved) {
    if (v.set) {
      ::setenv(v.name, v.value.c_str(), 1);
    } else {
      ::unsetenv(v.name);
    }
  }
}

// A positioned read leaves the descriptor's offset alone, and several threads
// reading one descriptor at once each get the bytes they asked for.
TEST(SystemCalls, PositionedReadsLeaveTheOffsetAndShareTheDescriptor) {
  TempDir dir;
  std::string bytes;
  // The letters repeat every 26 bytes, so a read from a wrong place shows unless it is off by a
  // multiple of 26.
  for (int i = 0; i < 64 * 1024; ++i) bytes += static_cast<char>('A' + i % 26);
  write_file(dir.file("data"), bytes);
  int fd = sys::open(dir.file("data").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char head[4];
  ASSERT_EQ(sys::read(fd, head, 4), 4);
  char block[8];
  ASSERT_EQ(sys::pread(fd, block, 8, 1000), 8);
  EXPECT_EQ(std::string(block, 8), bytes.substr(1000, 8));
  // Still 4, from the first read; the positioned read at 1000 did not move it. The next plain read
  // therefore gives bytes 4 to 7.
  EXPECT_EQ(sys::lseek(fd, 0, SEEK_CUR), 4);
  ASSERT_EQ(sys::read(fd, head, 4), 4);
  EXPECT_EQ(std::string(head, 4), bytes.substr(4, 4));

  // One counter for each thread, so they need no lock, and the check waits until the threads are
  // joined.
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    readers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Spreads the reads over the file, and the modulus leaves room for 16 whole bytes: thread
        // 1 at i = 1 reads at 112648 % 65520 = 47128.
        sys::Offset at = (t * 7919 + i * 104729) % (bytes.size() - 16);
        char got[16];
        if (sys::pread(fd, got, 16, at) != 16 || std::string(got, 16) != bytes.substr(at, 16)) ++wrong[t];
      }
    });
  }
  for (auto& r : readers) r.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_EQ(sys::lseek(fd, 0, SEEK_CUR), 8);
  char none[4];
  // A read that starts at the end of the file gives 0, not an error.
  EXPECT_EQ(sys::pread(fd, none, 4, static_cast<sys::Offset>(bytes.size())), 0);
  EXPECT_EQ(sys::close(fd), 0);
}

// A trace names the file of each read, the bytes it gave (a short read's
// too), and whether another thread than the tracing one made it.
TEST(SystemCalls, TraceGivesEachReadsFileBytesAndThread) {
  TempDir dir;
  // Written before the trace starts, so that the trace covers just the calls made below.
  write_file(dir.file("data"), std::string(100, 'x'));
  sys::start_trace();
  int fd = sys::open(dir.file("data").c_str(), O_RDONLY);
  char block[64];
  ssize_t here = sys::read(fd, block, 40);
  ssize_t there = 0, past_end = 0;
  std::thread([&] {
    // The file has 100 bytes, so a read of 64 at 70 is cut to 30, and the one at 100 gives 0.
    there = sys::pread(fd, block, 64, 70);
    past_end = sys::pread(fd, block, 64, 100);
  }).join();
  sys::close(fd);
  std::vector<sys::TracedCall> trace = sys::stop_trace();
  EXPECT_EQ(here, 40);
  EXPECT_EQ(there, 30);
  EXPECT_EQ(past_end, 0);
  std::vector<std::pair<uint64_t, bool>> reads;
  for (const sys::TracedCall& call : trace) {
    // Calls of other kinds, such as the open, are passed over.
    if (call.kind != sys::Call::read) continue;
    EXPECT_EQ(call.file, dir.file("data"));
    reads.emplace_back(call.bytes, call.other_thread);
  }
  // The order is fixed, because the second thread starts after the first read and is joined before
  // the trace stops. The read that gave nothing is in the trace too.
  EXPECT_EQ(reads, (std::vector<std::pair<uint64_t, bool>>{{40, false}, {30, true}, {0, true}}));
}

TEST(SystemCalls, IdentityExclusiveCreationAndReplacement) {
  TempDir dir;
  const std::string a = dir.file("a"), b = dir.file("b"), hard = dir.file("hard");
  write_file(a, "old");
  write_file(b, "new");
  // A second name for the same file. The other file, b, has the same size, so same_file cannot go
  // by size alone.
  ASSERT_EQ(::link(a.c_str(), hard.c_str()), 0);
  sys::Stat sa, sb, sh;
  ASSERT_EQ(sys::stat(a.c_str(), &sa), 0);
  ASSERT_EQ(sys::stat(b.c_str(), &sb), 0);
  ASSERT_EQ(sys::stat(hard.c_str(), &sh), 0);
  EXPECT_TRUE(sa.regular());
  EXPECT_EQ(sa.size, 3u);
  EXPECT_TRUE(sys::same_file(sa, sh));
  EXPECT_FALSE(sys::same_file(sa, sb));
  int fd = sys::open(a.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  sys::Stat sf;
  ASSERT_EQ(sys::fstat(fd, &sf), 0);
  EXPECT_TRUE(sys::same_file(sa, sf));

  errno = 0;
  EXPECT_LT(sys::open(b.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600), 0);
  EXPECT_EQ(errno, EEXIST);

  // The rename replaces the file; on POSIX even one open elsewhere, which
  // reads on (wine refuses to replace an open file).
  if (kWindows) {
    // Closed here on Windows before the rename, and after the last read through it on POSIX.
    EXPECT_EQ(sys::close(fd), 0);
  }
  ASSERT_EQ(sys::rename(b.c_str(), a.c_str()), 0);
  EXPECT_EQ(read_file(a), "new");
  EXPECT_FALSE(testing_support::file_exists(b));
  if (!kWindows) {
    char got[3];
    EXPECT_EQ(sys::pread(fd, got, 3, 0), 3);
    EXPECT_EQ(std::string(got, 3), "old");
    EXPECT_EQ(sys::close(fd), 0);
  }
  // The rename moved the name a to the new file; the old one lives on under its other link.
  EXPECT_EQ(read_file(hard), "old");
}

TEST(SystemCalls, DirectoriesAndTheNullDevice) {
  TempDir dir;
  write_file(dir.file("one"), "");
  write_file(dir.file("two"), "");
  std::vector<std::string> names;
  ASSERT_EQ(sys::list_directory(dir.path().c_str(), names), 0);
  // Drops "." and "..", should the listing hold them.
  names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }),
              names.end());
  // A directory listing comes in no promised order.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));

  names.clear();
  EXPECT_EQ(sys::list_directory(dir.file("one").c_str(), names), -1);
  // For a name that is a file, not a directory, either error will do; a missing name has to give
  // ENOENT.
  EXPECT_TRUE(errno == ENOTDIR || errno == ENOENT) << errno;
  EXPECT_EQ(sys::list_directory(dir.file("none").c_str(), names), -1);
  EXPECT_EQ(errno, ENOENT);

  sys::Stat st;
  ASSERT_EQ(sys::stat(dir.path().c_str(), &st), 0);
  EXPECT_TRUE(st.directory());
  // Cleared first, so that the EISDIR below must come from this open.
  errno = 0;
  EXPECT_LT(sys::open(dir.path().c_str(), O_WRONLY), 0);
  EXPECT_EQ(errno, EISDIR);

  const char* null_device = kWindows ? "NUL" : "/dev/null";
  ASSERT_EQ(sys::stat(null_device, &st), 0);
  // The null device is neither a file nor a directory, whether asked about by name or, further
  // down, by descriptor.
  EXPECT_FALSE(st.regular());
  EXPECT_FALSE(st.directory());
  int fd = sys::open(null_device, O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(sys::write(fd, "x\r\n", 3), 3);
  ASSERT_EQ(sys::fstat(fd, &st), 0);
  EXPECT_FALSE(st.regular());
  EXPECT_EQ(sys::close(fd), 0);
}

}  // namespace
