#include "common/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "common/input_stream.h"
#include "common/log_head.h"
#include "common/output_stream.h"

namespace {

// "旅行" in UTF-8 and in Shift JIS; an emoji and U+20BB7, which Shift JIS lacks.
const std::string kTravelUtf8 = "\xE6\x97\x85\xE8\xA1\x8C";
const std::string kTravelSjis = "\x97\xB7\x8D\x73";
const std::string kEmoji = "\xF0\x9F\x98\x80";
const std::string kYoshi = "\xF0\xA0\xAE\xB7";

TEST(CheckUtf8, WellFormedSequencesAndWhereTheFirstBadOneBegins) {
  const struct {
    std::string bytes;
    bool cut_allowed, valid, three_byte;
    size_t bad_at;
  } cases[] = {
      {"", false, true, false, 0},
      {"plain ASCII\r\n", false, true, false, 0},
      {"\xC3\xA9t\xC3\xA9", false, true, false, 0},  // two-byte sequences only
      {kTravelUtf8, false, true, true, 0},
      {"\xEF\xBB\xBF", false, true, true, 0},  // a byte-order mark is one
      {kEmoji, false, true, false, 0},         // four bytes are not three
      {"ab\xC0\x80", false, false, false, 2},  // overlong
      {"ab\xE0\x80\x80", false, false, false, 2},
      {"\xED\xA0\x80", false, false, false, 0},  // a surrogate
      {"\xF4\x90\x80\x80", false, false, false, 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false, false, false, 0},
      {"a\x80", false, false, false, 1},  // a continuation without a lead
      {"\x97\xB7\x8D\x73", false, false, false, 0},  // Shift JIS
      {"\xC3\xB1", false, true, false, 0},  // half-width kana in Shift JIS that passes for UTF-8
      {"x" + kTravelUtf8.substr(0, 2), false, false, false, 1},  // the end cuts it
      {"x" + kTravelUtf8.substr(0, 2), true, true, false, 0},    // unless more follows
      {"x\xE6\x41", true, false, false, 1},  // a bad byte is bad even at the end
  };
  for (const auto& c : cases) {
    Utf8Check check = check_utf8(c.bytes, c.cut_allowed);
    EXPECT_EQ(check.valid, c.valid) << c.bytes;
    EXPECT_EQ(check.valid ? check.has_three_byte : check.bad_at, c.valid ? c.three_byte : c.bad_at) << c.bytes;
  }
}

TEST(ShiftJisFromUtf8, ConvertsOrTellsNoFormFromBadInput) {
  const struct {
    std::string utf8;
    ShiftJisStatus status;
    std::string sjis;
    size_t bad_at;
  } cases[] = {
      {"K" + kTravelUtf8, ShiftJisStatus::converted, "K" + kTravelSjis, 0},
      {"\xEF\xBD\xB1", ShiftJisStatus::converted, "\xB1", 0},  // half-width ｱ
      {"ab" + kEmoji, ShiftJisStatus::no_shift_jis_form, "", 2},
      {kTravelUtf8 + kYoshi, ShiftJisStatus::no_shift_jis_form, "", 6},
      {kTravelSjis, ShiftJisStatus::not_utf8, "", 0},
      {"", ShiftJisStatus::converted, "", 0},
      {"a?b\\~", ShiftJisStatus::converted, "a?b\\~", 0},  // a question mark is no refused character
      {"\xE2\x91\xA0", ShiftJisStatus::converted, "\x87\x40", 0},  // a circled one
      {"caf\xC3\xA9", ShiftJisStatus::no_shift_jis_form, "", 3},  // never written as a look-alike "e"
  };
  for (const auto& c : cases) {
    ShiftJisText text = shift_jis_from_utf8(c.utf8);
    EXPECT_EQ(text.status, c.status) << c.utf8;
    EXPECT_EQ(text.bytes, c.sjis) << c.utf8;
    EXPECT_EQ(text.bad_at, c.bad_at) << c.utf8;
  }
}

TEST(Utf8FromShiftJis, MessagesAndWhatCannotBeConverted) {
  std::string utf8;
  // "\t使用法:\n" and a "ソ", whose second byte is a backslash.
  ASSERT_TRUE(utf8_from_shift_jis("\t\x8eg\x97p\x96@:\n\x83\\", utf8));
  EXPECT_EQ(utf8, "\t\xE4\xBD\xBF\xE7\x94\xA8\xE6\xB3\x95:\n\xE3\x82\xBD");
  ASSERT_TRUE(utf8_from_shift_jis("\xB1", utf8));  // one byte, three in UTF-8
  EXPECT_EQ(utf8, "\xEF\xBD\xB1");
  EXPECT_FALSE(utf8_from_shift_jis("\x82", utf8));  // a lead byte alone
  EXPECT_EQ(utf8, "\xEF\xBD\xB1");
}

TEST(Utf8Messages, TemplatesAndTextsConvertArgumentsStandAsGiven) {
  for (bool on : {false, true}) {
    OutputStream err(StreamMode::text);
    err.set_utf8_messages(on);
    const char* name = "\x97\xB7.log";  // a file name in Shift JIS is the user's
    for (int i = 0; i < 2; ++i) err.format("%s\x8c\x8f\n", name);  // "%s件\n", the second from the cache
    err.write("\x8c\x8f\n");
    err.format("%d ok\n", 3);
    std::string sjis = "\x97\xB7.log\x8c\x8f\r\n";
    std::string utf8 = "\x97\xB7.log\xE4\xBB\xB6\r\n";
    std::string want = on ? utf8 + utf8 + "\xE4\xBB\xB6\r\n3 ok\r\n" : sjis + sjis + "\x8c\x8f\r\n3 ok\r\n";
    EXPECT_EQ(err.contents(), want) << on;
  }
}

TEST(InputStreamPeek, LooksAheadWithoutTakingAndReadsFromMemory) {
  std::string bytes = "first\r\nsecond\x1A" "after";
  InputStream in(bytes, StreamMode::text);
  EXPECT_EQ(in.peek(100), "first\r\nsecond");  // cut at the Ctrl-Z as the reads are
  EXPECT_EQ(in.peek(3), "fir");
  LineBuffer line;
  ASSERT_TRUE(in.read_line(line));
  EXPECT_STREQ(line.text, "first\n");
  ASSERT_TRUE(in.read_line(line));
  EXPECT_STREQ(line.text, "second");
  EXPECT_FALSE(in.read_line(line));
  EXPECT_TRUE(in.at_end());
}

TEST(LogLooksLikeUtf8, TheFirst64KiBDecide) {
  const size_t head = 64 * 1024;
  std::string ascii_head(head - 1, 'a');
  const struct {
    std::string log;
    bool utf8;
  } cases[] = {
      {"Note 0001 " + kTravelUtf8 + "\r\n", true},
      {"\xEF\xBB\xBFNote\r\n", true},
      {"caf\xC3\xA9\r\n", false},  // two-byte sequences alone
      {"Note " + kTravelSjis + "\r\n", false},
      {"", false},
      {kTravelUtf8 + "\r\n" + kTravelUtf8.substr(0, 2), false},  // cut by the log's end
      {kTravelUtf8 + ascii_head.substr(6) + kTravelUtf8, true},      // cut by the head's end
      {ascii_head + kTravelUtf8, false},  // a cut sequence alone: a Shift JIS lead byte may begin it
      {std::string(head, 'a') + kTravelUtf8, false},               // beyond the head
      {kTravelUtf8 + std::string(head, 'a') + "\x97\xB7", true},   // Shift JIS beyond the head
  };
  for (const auto& c : cases) {
    InputStream in(c.log, StreamMode::binary);
    EXPECT_EQ(log_looks_like_utf8(in), c.utf8) << c.log.substr(0, 40);
    EXPECT_EQ(in.tell(), 0u);
    char first = 0;
    EXPECT_EQ(in.read_block(&first, 1), c.log.empty() ? 0u : 1u);  // nothing was taken
  }
}

}  // namespace
