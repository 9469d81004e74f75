// What a Windows console is given for the messages: the UTF-8 bytes that the
// error stream holds, in the pieces its buffer gives them, as UTF-16 text.
#include "common/terminal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/output_stream.h"
#include "test_support.h"

namespace {

TEST(ConsoleText, PiecesOfUtf8BecomeUtf16) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::u16string shown;
  } cases[] = {
      {"line ends stay CR LF", {"ok\r\n"}, u"ok\r\n"},
      {"Japanese", {"\xE4\xBD\xBF\xE7\x94\xA8\xE6\xB3\x95:\r\n"}, u"\u4F7F\u7528\u6CD5:\r\n"},
      {"half-width kana", {"\xEF\xBD\xB1"}, u"\uFF71"},
      {"a character cut by a piece's end", {"\xE4\xBD", "\xBF\xE7", "\x94\xA8"}, u"\u4F7F\u7528"},
      {"a byte a piece", {"\xE4", "\xBD", "\xBF"}, u"\u4F7F"},
      {"beyond U+FFFF: a surrogate pair", {"a\xF0\x9F", "\x98\x80"}, u"a\U0001F600"},
      {"Shift JIS that could not be converted", {"\x8c\x8f\r\n"}, u"\uFFFD\uFFFD\r\n"},
      {"a sequence broken off", {"\xE4\xBD", "A"}, u"\uFFFDA"},
      {"overlong, a surrogate", {"\xC0\x80|\xED\xA0\x80"}, u"\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD"},
      {"cut at the very end", {"x\xE6\x97"}, u"x\uFFFD"},
      {"nothing", {"", ""}, u""},
  };
  for (const auto& c : cases) {
    ConsoleText console;
    std::u16string shown;
    for (const std::string& piece : c.pieces) shown += console.take(piece);
    shown += console.finish();
    EXPECT_EQ(shown, c.shown) << c.what;
  }
}

// Only a console is given UTF-16 text: a file or the null device gets the
// bytes, and neither counts as a terminal (Windows' C library takes its null
// device for one).
TEST(ConsoleText, NoConsoleWithoutOne) {
  EXPECT_FALSE(is_utf16_console(-1));
  OutputStream memory(StreamMode::text);
  EXPECT_FALSE(is_utf16_console(memory.fd()));
  testing_support::TempDir dir;
#ifdef _WIN32
  const char* null_device = "NUL";
#else
  const char* null_device = "/dev/null";
#endif
  for (const std::string& name : {dir.file("messages.txt"), std::string(null_device)}) {
    FILE* file = std::fopen(name.c_str(), "w");
    ASSERT_NE(file, nullptr) << name;
#ifdef _WIN32
    int fd = _fileno(file);
#else
    int fd = fileno(file);
#endif
    EXPECT_FALSE(is_utf16_console(fd)) << name;
    EXPECT_FALSE(is_utf8_terminal(fd)) << name;
    std::fclose(file);
  }
}

}  // namespace
