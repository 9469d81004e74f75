/*
 * Runs one table of raw log lines through cut_index_line and compares its verdict, and the title
 * and forum code it leaves in an IndexCut, with the expected values. The table fixes the edges
 * byte by byte: which marks count, where the title begins and how the code is taken out of it.
 */
#include "forumcard/index_line.h"

#include <gtest/gtest.h>

#include <string>

using namespace forumcard;

using namespace std::string_literals;

namespace {

struct CutCase {
  const char* name;
  std::string line;
  bool is_index;
  std::string title;
  std::string code;
};

// The code starts after the last ( and loses one final ), so " F ())a)" leaves "))a)" and then
// "))a". Without a ( it starts at the title's second byte: "X)Y" gives ")Y", and "X" gives
// nothing.
TEST(CutIndexLine, TitleAndForumCode) {
  // Eight bytes; with the six of "[ INDE" they make the 14 compared, so "[ INDEZ]" still counts
  // and "[ IND" does not.
  const std::string cleared = "\x1b[;H\x1b[2J";
  // Behind the ten bytes of "[ INDEX ] " this makes 255 bytes with no line feed.
  const std::string x245(245, 'x');
  const CutCase cases[] = {
      {"plain", "[ INDEX ] Forum (ABC)\n", true, " Forum (ABC)", "ABC"},
      {"shift jis title", "[ INDEX ] \x89\xef\x8b\x63\x8e\xba (ABC)\n", true,
       " \x89\xef\x8b\x63\x8e\xba (ABC)", "ABC"},
      {"several (", "[ INDEX ] Forum (X) (ABC)\n", true, " Forum (X) (ABC)", "ABC"},
      {"no ( takes from the second byte", "[ INDEX ]X)Y\n", true, "X)Y", ")Y"},
      {"no ( with a leading blank", "[ INDEX ] Forum\n", true, " Forum", "Forum"},
      {"() at the end", "[ INDEX ] Forum ()\n", true, " Forum ()", ")"},
      {"a run of ) stays in the code", "[ INDEX ] F ())a)\n", true, " F ())a)", "))a"},
      {"( as first byte", "[ INDEX ](ABC)\n", true, "(ABC)", "ABC"},
      {"no closing )", "[ INDEX ] Forum (ABC\n", true, " Forum (ABC", "ABC"},
      {"a run of ] is passed over", "[ INDEX ]]] T (A)\n", true, " T (A)", "A"},
      {"a later ] stays", "[ INDEX ] a]b (C)\n", true, " a]b (C)", "C"},
      {"empty title", "[ INDEX ]\n", true, "", ""},
      {"only ]", "[ INDEX ]]]\n", true, "", ""},
      {"one-byte title", "[ INDEX ]X\n", true, "X", ""},
      {"blank title", "[ INDEX ] \n", true, " ", ""},
      {"cleared screen form", cleared + "[ INDEX ] Forum (ESC)\n", true, " Forum (ESC)", "ESC"},
      {"cleared form compares 14 bytes", cleared + "[ INDEZ] x (Q)\n", true, " x (Q)", "Q"},
      {"cleared form without ]", cleared + "[ INDE\n", true, "", ""},
      // A line that does not end with a line feed keeps its last byte.
      {"last line without line feed", "[ INDEX ] Forum (ABC", true, " Forum (ABC", "ABC"},
      {"piece of a long line", "[ INDEX ] " + x245, true, " " + x245, x245},
      // A NUL byte ends what is seen.
      {"NUL in the title", "[ INDEX ] Fo\0rum (X)\n"s, true, " Fo", "Fo"},
      {"NUL in the mark", "[ IN\0DEX ] Forum (X)\n"s, false, "", ""},
      {"no blanks", "[INDEX] Forum (A)\n", false, "", ""},
      {"leading blank", " [ INDEX ] Forum (A)\n", false, "", ""},
      {"lower case", "[ index ] Forum (A)\n", false, "", ""},
      {"cleared form one byte short", cleared + "[ IND\n", false, "", ""},
      {"clear without cursor home", "\x1b[2J[ INDEX ] Forum (A)\n", false, "", ""},
      {"short line", "[ INDEX", false, "", ""},
      {"empty line", "\n", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each line, so that no text from the line before can pass for a result.
    IndexCut cut;
    ASSERT_EQ(cut_index_line(c.line.c_str(), cut), c.is_index);
    EXPECT_EQ(std::string(cut.title), c.title);
    EXPECT_EQ(std::string(cut.forum_code), c.code);
  }
}

}  // namespace
