/*
 * Drives OutputStream through real files, a memory buffer and a full device, and compares the
 * resulting bytes exactly. Most streams get a 16-byte buffer, so short texts stay buffered while
 * longer ones force a write in mid-test. What reached a file is read back from disk, after the
 * stream is closed or destroyed, except where the test is about bytes arriving earlier.
 */
#include "common/output_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "common/report.h"
#include "test_support.h"

using testing_support::TempDir;

namespace {

std::string written(StreamMode mode, void (*fill)(OutputStream&)) {
  TempDir dir;
  std::string path = dir.file("out");
  {
    // The path lies in a fresh directory, so O_CREAT without O_TRUNC still starts from an empty
    // file.
    OutputStream out(::open(path.c_str(), O_WRONLY | O_CREAT, 0600), mode, 16);
    fill(out);
    EXPECT_EQ(out.close(), 0);
  }
  return testing_support::read_file(path);
}

TEST(OutputStream, TextModeWritesCrLfAndNothingAtClose) {
  EXPECT_EQ(written(StreamMode::text,
                    [](OutputStream& o) {
                      o.write("#S\n");
                      // A lone CR passes as it is, and each of the two LFs gets a CR of its own.
                      o.write("a\rb\n\n");
                      o.format("#K%04d\n", 12);
                      o.write("tail");
                    }),
            "#S\r\na\rb\r\n\r\n#K0012\r\ntail");
}

TEST(OutputStream, LongWritesPassTheSmallBuffer) {
  std::string expected = std::string(100, 'x') + "\r\n" + std::string(700, 'y');
  EXPECT_EQ(written(StreamMode::text,
                    [](OutputStream& o) {
                      o.write(std::string(100, 'x') + "\n");
                      o.format("%s", std::string(700, 'y').c_str());
                    }),
            expected);
  EXPECT_EQ(written(StreamMode::binary, [](OutputStream& o) { o.write("a\r\nb\n"); }), "a\r\nb\n");
}

// A piece of a block or more is not copied into a large buffer: it goes out
// behind what the buffer held, at once; in memory it is kept in order.
TEST(OutputStream, ABlockOrMoreGoesOutAtOnceBehindTheBuffer) {
  std::string block(OutputStream::kBlockSize, 'x');
  TempDir dir;
  std::string path = dir.file("out");
  OutputStream out(::open(path.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text, OutputStream::kFileBlockSize);
  out.write_untranslated("head");
  out.write_untranslated(block);
  // Read while the stream is still open: close() would write the bytes out anyway and prove
  // nothing.
  EXPECT_EQ(testing_support::read_file(path), "head" + block);
  out.write("tail\n");
  EXPECT_EQ(out.close(), 0);
  EXPECT_EQ(testing_support::read_file(path), "head" + block + "tail\r\n");

  OutputStream memory(StreamMode::binary, 16);
  memory.write_untranslated("a");
  memory.write_untranslated(block);
  memory.write_untranslated(block);
  memory.write_untranslated("b");
  EXPECT_EQ(memory.contents(), "a" + block + block + "b");
}

TEST(OutputStream, FullDeviceIsReported) {
  OutputStream out(::open("/dev/full", O_WRONLY), StreamMode::text, 16);
  // Seven bytes once the LF becomes CR LF, which fit in the 16.
  out.write("short\n");
  EXPECT_FALSE(out.failed());  // still buffered
  out.write(std::string(100, 'z'));
  EXPECT_TRUE(out.failed());
  EXPECT_EQ(out.error(), ENOSPC);
  // Closing reports the earlier error again, not success.
  EXPECT_EQ(out.close(), ENOSPC);
}

TEST(OutputStream, PerrorForm) {
  TempDir dir;
  std::string path = dir.file("err");
  {
    OutputStream err(::open(path.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    // No close() here: the end of the scope has to put the text in the file before it is read.
    perror_form(err, "Can't open input file", ENOENT);
  }
  EXPECT_EQ(testing_support::read_file(path), "Can't open input file: No such file or directory\r\n");
}

}  // namespace
