#include "common/utf8_log.h"

#include <gtest/gtest.h>

#include <string>

#include "common/input_stream.h"

namespace {

// "旅行" in UTF-8 and Shift JIS, half-width "ｱ", an emoji without a form.
const std::string kTravel = "\xE6\x97\x85\xE8\xA1\x8C", kTravelSjis = "\x97\xB7\x8D\x73";
const std::string kKana = "\xEF\xBD\xB1", kKanaSjis = "\xB1";
const std::string kEmoji = "\xF0\x9F\x98\x80", kGeta = "\x81\xAC";

// The bytes a stream reads from `utf8` handed over in two blocks, cut at `cut`.
std::string converted(const std::string& utf8, size_t cut, Utf8LogConversion& conversion) {
  std::string first = utf8.substr(0, cut);
  std::string out(first.data(), conversion.convert(first.data(), first.size(), false));
  std::string second(ByteConversion::kMostHeldBack, '\0');
  second.resize(conversion.put_back(second.data()));
  second += utf8.substr(cut);
  out.append(second.data(), conversion.convert(second.data(), second.size(), true));
  return out;
}

TEST(Utf8LogConversion, CharactersBecomeShiftJisWhereverABlockEnds) {
  const struct {
    std::string utf8, shift_jis;
    size_t replaced;
  } cases[] = {
      {"\xEF\xBB\xBF" + kTravel + "\r\n", kTravelSjis + "\r\n", 0},  // the byte-order mark goes
      {"a" + kKana + kTravel + "b", "a" + kKanaSjis + kTravelSjis + "b", 0},
      {"x" + kEmoji + "y\xC4\x80z", "x" + kGeta + "y" + kGeta + "z", 2},
      // Ill-formed: overlong, a surrogate, past U+10FFFF, a lone continuation,
      // a head cut short by another character, and one cut by the end.
      {"\xC0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\x80|\xE6\x97" + kTravel + "|\xE6\x97",
       "\xC0\x80|\xED\xA0\x80|\xF4\x90\x80\x80|\x80|\xE6\x97" + kTravelSjis + "|\xE6\x97", 0},
      {kTravel + "\xEF\xBB\xBF", kTravelSjis + kGeta, 1},  // a mark inside is a character without a form
  };
  for (const auto& c : cases) {
    for (size_t cut = 0; cut <= c.utf8.size(); ++cut) {
      Utf8LogConversion conversion;
      EXPECT_EQ(converted(c.utf8, cut, conversion), c.shift_jis) << "cut at " << cut;
      EXPECT_EQ(conversion.replaced(), c.replaced);
    }
  }
}

// A stream that has looked at its head already converts that too, and then
// every block it reads; a character cut by a block's end is read whole.
TEST(Utf8LogConversion, AStreamReadsThroughIt) {
  std::string log = kTravel + "\r\n";
  while (log.size() < 3 * InputStream::kBlockSize) log += "line " + kTravel + kKana + " " + kEmoji + "\r\n";
  std::string expected = kTravelSjis + "\n";
  size_t replaced = 0;
  for (size_t at = kTravel.size() + 2; at < log.size();) {
    size_t end = log.find("\r\n", at);
    expected += "line " + kTravelSjis + kKanaSjis + " " + kGeta + "\n";
    ++replaced;
    at = end + 2;
  }
  InputStream in(log, StreamMode::text);
  ASSERT_EQ(in.peek(4), log.substr(0, 4));
  Utf8LogConversion conversion;
  in.read_through(conversion);
  std::string read;
  LineBuffer line;
  while (in.read_line(line)) read.append(line.text, line.length);
  EXPECT_TRUE(in.at_end());
  EXPECT_EQ(read, expected);
  EXPECT_EQ(conversion.replaced(), replaced);
}

}  // namespace
