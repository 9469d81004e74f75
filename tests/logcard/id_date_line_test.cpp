// The one-pass header-line parsers against the way they were first written:
// a copy of the line without its last byte, cut up by next_token.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "common/decimal.h"
#include "common/next_token.h"
#include "logcard/note_headers.h"

using namespace logcard;

namespace {

// A value ends at its first LF, less the CR bytes before it.
void end_at_line_end(char* value) {
  std::string text(value);
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && text.back() == '\r') text.pop_back();
  std::strcpy(value, text.c_str());
}

void reference_parse(const char* line, MessageState& msg, bool year_first_dates, const LookupTable* handles) {
  const char* const delims = " /()";
  LineCopy copy(line, true);
  TokenCursor cursor(copy.text);
  for (int i = 0; i < 4; ++i) next_token(cursor, delims);
  const char* t5 = next_token(cursor, delims);
  const char* t6 = next_token(cursor, delims);
  const char* t7 = next_token(cursor, delims);
  const char* t8 = next_token(cursor, delims);
  if (year_first_dates) {
    msg.year = to_int16(t5), msg.month = to_int16(t6), msg.day = to_int16(t7);
  } else {
    msg.month = to_int16(t6), msg.day = to_int16(t7), msg.year = to_int16(t8);
  }
  format_date(msg);
  next_token(cursor, delims);
  copy_field(msg.sender_id, kFieldSize, or_empty(next_token(cursor, delims)));
  end_at_line_end(msg.sender_id);
  const char* handle = next_token(cursor, delims);
  if (!handle && handles) handle = lookup_handle(*handles, msg.sender_id);
  copy_field(msg.handle, kFieldSize, or_empty(handle));
  end_at_line_end(msg.handle);
}

// Words of the bytes that matter: the delimiters, the bytes next to them in
// the header layouts, signs and digits, a Shift JIS lead byte, and now and
// then a word long enough to be cut to its field.
std::string random_line(unsigned& seed) {
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  static const char kBytes[] = " /():\t\r\n\0" "0123456789+-\x81\x40" "A";
  std::string line;
  size_t length = next() % 4 == 0 ? next() % (kLineMax + 1) : next() % 90;
  while (line.size() < length) {
    if (next() % 40 == 0) {
      line.append(70 + next() % 60, static_cast<char>('A' + next() % 26));
    } else {
      line += kBytes[next() % (sizeof kBytes - 1)];
    }
  }
  line.resize(std::min(line.size(), kLineMax));
  return line;
}

TEST(ParseIdDateLine, AgreesWithTheTokenizerOnRandomLines) {
  LookupTable handles;
  LookupEntry entry;
  std::strcpy(entry.key, "12");
  std::strcpy(entry.value, "Listed");
  handles.entries.push_back(entry);
  handles.count = 1;
  unsigned seed = 11;
  for (int round = 0; round < 20000; ++round) {
    std::string text = random_line(seed);
    LineBuffer line;
    std::memcpy(line.text, text.data(), text.size());
    line.text[text.size()] = '\0';
    for (bool year_first_dates : {false, true}) {
      const LookupTable* const tables[] = {nullptr, &handles};
      for (const LookupTable* table : tables) {
        MessageState got, expected;
        parse_id_date_line(line.text, got, year_first_dates, table);
        reference_parse(line.text, expected, year_first_dates, table);
        ASSERT_EQ(got.year, expected.year) << text;
        ASSERT_EQ(got.month, expected.month) << text;
        ASSERT_EQ(got.day, expected.day) << text;
        ASSERT_STREQ(got.date, expected.date) << text;
        ASSERT_STREQ(got.sender_id, expected.sender_id) << text;
        ASSERT_STREQ(got.handle, expected.handle) << text;
      }
    }
  }
}

// The date line as it stands in a log, and the lines the cuts apply to.
TEST(ParseIdDateLine, AgreesOnHeaderShapes) {
  const std::string lines[] = {
      "Size 364 bytes Date: Wed 09/26/90 From: PPC05084 (\x82\xb6\x82\xeb)\n",
      "Size 1 bytes Date: Wed 09/26/90 From: PPC05084\n",
      "Size 1 bytes Date: Wed 09/26/90 From: PPC05084 \n",
      "Size 1 bytes Date: Wed 90/09/26 From: " + std::string(120, 'X') + " (" + std::string(100, 'h') + ")\n",
      "Size 1 bytes Date: Wed 09/26/9",
      std::string("Size 1 bytes Date: Wed 09/2\0" "6/90 From: A (B)\n", 39),
      "",
      "\n",
  };
  for (const std::string& text : lines) {
    for (bool year_first_dates : {false, true}) {
      MessageState got, expected;
      parse_id_date_line(text.c_str(), got, year_first_dates, nullptr);
      reference_parse(text.c_str(), expected, year_first_dates, nullptr);
      EXPECT_STREQ(got.date, expected.date) << text;
      EXPECT_STREQ(got.sender_id, expected.sender_id) << text;
      EXPECT_STREQ(got.handle, expected.handle) << text;
    }
  }
}

int reference_note_line(const char* line, int16_t& reply) {
  LineCopy copy(line, true);
  TokenCursor cursor(copy.text);
  next_token(cursor, " ");
  const char* kind = next_token(cursor, " :");
  if (kind && std::strcmp(kind, "BASENOTE") == 0) {
    reply = 0;
    return kBaseNote;
  }
  reply = to_int16(next_token(cursor, " "));
  return kReplyNote;
}

TEST(ParseNoteLine, AgreesWithTheTokenizerOnRandomLines) {
  unsigned seed = 5;
  const std::string words[] = {"[", "BASENOTE", "RES", "BASENOTES", "BASENOT", "0012", "-7", "+3", "]", ":"};
  for (int round = 0; round < 20000; ++round) {
    std::string text = random_line(seed);
    // Now and then the words of real note lines among the random bytes.
    if (seed % 3 == 0) {
      std::string built;
      for (int i = 0, count = static_cast<int>(seed % 5); i < count; ++i) {
        built += words[(seed >> (4 + i)) % std::size(words)];
        built += " :"[(seed >> (10 + i)) % 2];
      }
      text = (built + text).substr(0, kLineMax);
    }
    int16_t got = 99, expected = 98;
    ASSERT_EQ(parse_note_line(text.c_str(), got), reference_note_line(text.c_str(), expected)) << text;
    ASSERT_EQ(got, expected) << text;
  }
}

// The date text at the edges of its digit counts, against the printf form
// it has always had.
TEST(FormatDate, AgreesWithPrintfAtEveryWidth) {
  const int16_t years[] = {-32768, -2900, -2899, -1901, -1900, -1899, -901, -900, -1, 0, 1, 99, 100, 8099, 8100, 32767};
  const int16_t parts[] = {-32768, -100, -99, -10, -9, -1, 0, 1, 9, 10, 99, 100, 999, 32767};
  for (int16_t year : years) {
    for (int16_t month : parts) {
      for (int16_t day : parts) {
        MessageState msg;
        msg.year = year, msg.month = month, msg.day = day;
        format_date(msg);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%4d/%02d/%02d", year + 1900, month, day);
        ASSERT_STREQ(msg.date, expected) << year << " " << month << " " << day;
      }
    }
  }
}

}  // namespace
