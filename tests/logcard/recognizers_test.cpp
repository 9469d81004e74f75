#include "logcard/recognizers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/decimal.h"
#include "common/line.h"
#include "common/next_token.h"
#include "logcard/header_fields.h"

using namespace logcard;

namespace {

struct HeaderCase {
  std::string line;
  HeaderKind kind;
  int base_note;      // -7: left unchanged
  std::string code;   // "old": left unchanged
};

TEST(ClassifyHeader, KindsNumbersAndForumCodes) {
  const std::string long_code = "(" + std::string(100, 'A') + ")\n";
  const HeaderCase cases[] = {
      {"Note 0123  93/12/05 22:10  (SIG01)\n", HeaderKind::note, 123, "SIG01"},
      {"\x1b[m\x1b[;H\x1b[2JNote 0012 (PCOM01)\n", HeaderKind::note, 12, "PCOM01"},
      {"\x1b[;H\x1b[2JNote 0012 (PCOM01)\n", HeaderKind::note, 12, "PCOM01"},
      {"\x1b[;H\x1b[2JNote\n", HeaderKind::note, 0, ""},    // nothing after Note
      {"Note \n", HeaderKind::note, 0, ""},                 // the line end alone is the last word
      {"Note 0005 (SIG01) \n", HeaderKind::note, 5, ""},    // a space before the line end
      // Without its ")" the code runs to the line end, which is cut off.
      {"Note 0005 (SIG01\n", HeaderKind::note, 5, "SIG01"},
      {"Note 0005 (SIG01\r\r\n", HeaderKind::note, 5, "SIG01"},
      {"Note 0005 (SI\rG01\n", HeaderKind::note, 5, "SI\rG01"},
      {"Note 0005 (SIG01", HeaderKind::note, 5, "SIG01"},
      {"Note 0005\n", HeaderKind::note, 5, "005"},          // the number is the last word too
      {"Note 0005 ))AB)C\n", HeaderKind::note, 5, ")AB"},   // leading ")" stay, the next one cuts
      {"Note 70000 (X)\n", HeaderKind::note, 4464, "X"},    // 16-bit wrapping
      {"Note 0001 " + long_code, HeaderKind::note, 1, std::string(78, 'A')},  // 79 bytes copied in
      {"Note\n", HeaderKind::none, -7, "old"},
      {"note 0001 (X)\n", HeaderKind::none, -7, "old"},
      {"Sender : PXA01234 (Taro)\n", HeaderKind::sender_mail, -7, "old"},
      {"\x94\xad\x90M\x90l : PXA01234\n", HeaderKind::labelled_mail, -7, "old"},
      {"Sende", HeaderKind::none, -7, "old"},
      {"", HeaderKind::none, -7, "old"},
  };
  for (const auto& c : cases) {
    int16_t base = -7;
    char code[kFieldSize] = "old";
    EXPECT_EQ(classify_header(c.line.c_str(), base, code), c.kind) << c.line;
    EXPECT_EQ(base, c.base_note) << c.line;
    EXPECT_EQ(std::string(code), c.code) << c.line;
  }
}

// A note header's number and forum code as next_token cuts a copy of the
// line's first 256 bytes at spaces: the number from the second word, the
// code from the last one.
void reference_note_words(const char* line, int16_t& base_note, std::string& code) {
  LineCopy copy(line, false);
  TokenCursor cursor(copy.text);
  next_token(cursor, " ");
  const char* second = next_token(cursor, " ");
  base_note = 0;
  code.clear();
  if (!second) return;
  base_note = to_int16(second);
  const char* last = second;
  while (const char* word = next_token(cursor, " ")) last = word;
  std::string word = std::string(last).substr(0, kFieldSize - 1);
  std::string text = word.empty() ? "" : word.substr(1);
  size_t end = 0;
  while (end < text.size() && text[end] == ')') ++end;
  while (end < text.size() && text[end] != ')' && text[end] != '\n') ++end;
  text.resize(end);
  while (!text.empty() && text.back() == '\r') text.pop_back();
  code = text;
}

TEST(ClassifyHeader, NoteWordsAgreeWithTheTokenizerOnRandomLines) {
  unsigned seed = 3;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  static const char kBytes[] = "  ()\n\r\0" "0123456789+-A";
  const std::string leads[] = {"Note ", "\x1b[;H\x1b[2JNote", "\x1b[m\x1b[;H\x1b[2JNote "};
  for (int round = 0; round < 20000; ++round) {
    std::string line = leads[next() % 3];
    size_t length = next() % 4 == 0 ? next() % 300 : next() % 70;
    while (line.size() < length) {
      if (next() % 30 == 0) {
        line.append(20 + next() % 90, static_cast<char>('A' + next() % 26));
      } else {
        line += kBytes[next() % (sizeof kBytes - 1)];
      }
    }
    int16_t got = -7, expected = -8;
    char code[kFieldSize] = "old";
    std::string expected_code;
    ASSERT_EQ(classify_header(line.c_str(), got, code), HeaderKind::note) << line;
    reference_note_words(line.c_str(), expected, expected_code);
    ASSERT_EQ(got, expected) << line;
    ASSERT_EQ(std::string(code), expected_code) << line;
  }
}

struct EndCase {
  std::string line;
  int result;
  bool pending = false;
};

// `result` 1 with `pending`: the next note header.
void expect_end(const EndCase& c, const LookupTable* forums) {
  BodyLine expected = c.result == 0 ? BodyLine::text : c.pending ? BodyLine::next_note : BodyLine::end;
  EXPECT_EQ(classify_body_line(c.line.c_str(), forums), expected) << c.line;
  char buf[kLineMax + 2];
  std::strcpy(buf, c.line.c_str());
  mask_control_line(buf);
  std::string after = c.line;
  if (!after.empty() && after[0] == '#') after[0] = ':';
  EXPECT_EQ(std::string(buf), after) << c.line;
}

const std::string kPrompt1 = "<r>eply <d>elete <q>uit <i>ndex <CR>next <?>help";
const std::string kPrompt2 = "<s>ave <r>eply <d>elete <q>uit <i>ndex <CR>next <?>help";
const std::string kPrompt3 = "<s>ave <d>elete <r>eply <q>uit <i>ndex <CR>next <?>help";

TEST(ClassifyBodyLine, WithoutForumList) {
  const EndCase cases[] = {
      {"#heading\n", 0},  // body text, with ":" in place of "#"
      {"#\n", 0},
      {"<PCOM01>\n", 1},
      {"<quoted> text\n", 0},
      {"<PCOM01>", 0},  // no line end: the byte before the last is not ">"
      {"<\n", 0},
      {"<", 0},
      {"\x1b[m\n", 1},
      {"\x1b[m \n", 0},
      {"\x1b[mX\n", 0},
      {"\x1b[m", 0},
      {"OPEN>", 1},
      {"OPEN>read pcom01\n", 1},
      {"OPEN\n", 0},
      {"-- SCAN COMPLETED --\n", 1},
      {"-- SCAN COMPLETED --", 1},
      {"-- SCAN COMPLETED -\n", 0},
      {"new -n\n", 1},
      {"Number : 12\n", 1},
      {"Number: 12\n", 0},
      {"Note 0012 (PCOM01)\n", 1, true},
      {"Note\n", 0},
      {"\x1b[;H\x1b[2JNote 0012 (PCOM01)\n", 0},  // only "Note " ends a body
      {"\x1b[m\x1b[;H\x1b[2JNote 0012 (PCOM01)\n", 0},
      {"[R D Q I <CR> ?]\n", 1},
      {"[r d q i <CR> ?] r\n", 1},
      {"[R D Q I <CR>]\n", 0},
      {kPrompt1 + "\n", 1},
      {kPrompt2 + "\n", 1},
      {kPrompt3 + "\n", 1},
      {kPrompt1 + " \n", 0},
      {kPrompt2, 0},
      {"\x8e\xf3\x90M\x82\xb5\x82\xdc\x82\xb7\x82\xa9 (Y/N)?\n", 1},  // 受信しますか
      {"\x8e\xf3\x90M\x82\xb5\x82\xdc\x82\xb7\n", 0},
      {"ordinary text\n", 0},
      {"\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) expect_end(c, nullptr);
}

TEST(ClassifyBodyLine, WithForumList) {
  LookupTable forums;
  for (const char* key : {"ABCDEFGHIJKLMNOPQRST", "PCOM01", "SIG02"}) {
    LookupEntry e;
    std::strcpy(e.key, key);
    forums.entries.push_back(e);
  }
  forums.count = 3;
  const EndCase cases[] = {
      {"<PCOM01> next?\n", 1},          // a listed code, whatever follows ">"
      {"<SIG02>\n", 1},
      {"<quoted>\n", 0},                // not listed: step 3 is not made
      {"<PCOM01\n", 0},                 // the line end belongs to the key
      {"<ABCDEFGHIJKLMNOPQRSTUV>\n", 1},  // only the first 20 bytes count
      {"<ABCDEFGHIJKLMNOPQRS>\n", 0},
      {kPrompt1 + "\n", 1},             // later steps still end the body
      {"#<PCOM01>\n", 0},
      {"OPEN>", 1},
      {"Note 0001 (X)\n", 1, true},
  };
  for (const auto& c : cases) expect_end(c, &forums);

  LookupTable unloaded;  // a load that ran out of memory
  unloaded.count = -1;
  expect_end({"<PCOM01>\n", 0}, &unloaded);
}

TEST(IsPagerLine, Percentages) {
  const std::pair<const char*, int> cases[] = {
      {"-more(42%)-\n", 1}, {"-more(5%)-\n", 1},   {"-more(42%)-", 1},  {"-more(100%)-\n", 0},
      {"-more(42%)\n", 0},  {"-more(\n", 0},       {"-more(", 0},       {"x-more(42%)-\n", 0},
      {"-MORE(42%)-\n", 0}, {"-more(4%%)-\n", 1},  {"", 0},
  };
  for (const auto& [line, result] : cases) EXPECT_EQ(is_pager_line(line), result) << line;
}

// What an earlier, longer line left in the buffer behind the terminator is
// never looked at.
TEST(IsPagerLine, IgnoresBytesPastTheText) {
  LineBuffer two;
  std::strcpy(two.text, "-more(42%)-\n");
  two.text[6] = '\n';
  two.text[7] = '\0';  // "-more(\n", with "%)-" still at bytes 8 to 10
  EXPECT_EQ(is_pager_line(two.text), 0);

  LineBuffer one;
  std::strcpy(one.text, "-more(5%)-\n");
  one.text[6] = '\0';  // "-more(", with "%)-" still at bytes 7 to 9
  EXPECT_EQ(is_pager_line(one.text), 0);
}

}  // namespace
