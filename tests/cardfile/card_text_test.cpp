// The card lines built without printf give printf's bytes.
#include "cardfile/card_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "test_support.h"

namespace {

TEST(CardText, DecimalsAsPrintfWritesThem) {
  const int values[] = {0, 1, 7, 9, 10, 99, 100, 999, 1000, 9999, 10000, 32767, -1, -5, -12, -999,
                        -1000, -32768, 34667, INT_MAX, INT_MIN, 42, 305, 1990, 2026};
  for (int value : values) {
    for (int width : {0, 1, 2, 4, 5}) {
      for (char pad : {'0', ' '}) {
        char expected[64], got[64];
        std::snprintf(expected, sizeof expected, pad == '0' ? "%0*d" : "%*d", width, value);
        char* end = format_decimal(got, value, width, pad);
        EXPECT_EQ(std::string(got, end), expected) << value << " width " << width << " pad '" << pad << "'";
      }
    }
  }
}

TEST(CardText, BuildsALineAsTheStreamWouldWriteIt) {
  testing_support::TempDir dir;
  std::string path = dir.file("out");
  {
    OutputStream out(::open(path.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    CardText text(out);
    // An LF in a value still goes out as CR LF; a field is padded, never cut.
    const char code[16] = "AB\n", subject[48] = "subject", longer[48] = "longer than ten";
    char* p = text.reserve(256);
    p = put_value(put_constant(p, "#T"), code);
    p = format_decimal(put_constant(p, " ["), 12, 4, '0');
    p = put_padded_value(put_constant(p, "]:"), subject, 10);
    p = put_padded_value(put_constant(p, "|"), longer, 10);
    text.commit(put_constant(p, "\n"));
  }
  EXPECT_EQ(testing_support::read_file(path), "#TAB\r\n [0012]:subject   |longer than ten\r\n");
}

// The line read's pieces (a NUL inside, an LF only at the end, or none) and
// array fields (an LF inside goes through translated) come out as the
// stream's text mode writes them, also when they fill the buffer.
TEST(CardText, PiecesAndFieldsAsTheStreamWritesThem) {
  testing_support::TempDir dir;
  const std::string pieces[] = {std::string("a\0b\r\n", 5), "no line end", "\n", "", std::string(255, 'x') + "\n"};
  char field[16 * 5] = "value\nwith an LF";
  char plain[16 * 5] = "plain";
  std::string built = dir.file("built"), plain_path = dir.file("plain");
  std::string whole;
  {
    OutputStream out(::open(built.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
    CardText text(out);
    for (int round = 0; round < 40; ++round) {
      for (const std::string& piece : pieces) {
        text.add_piece(piece.data(), piece.size());
        whole += piece;
      }
      text.add_value(field);
      text.commit(put_padded_value(text.reserve(2 * sizeof plain + CardText::kMostPadding), plain, 40));
      whole += std::string(field) + "plain" + std::string(35, ' ');
    }
  }
  {
    OutputStream out(::open(plain_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
    out.write(whole);
  }
  EXPECT_EQ(testing_support::read_file(built), testing_support::read_file(plain_path));
}

// Constants and array fields written at reserved places (an LF in a field,
// bytes after its NUL that do not count, room that makes the builder hand
// its text on first) come out as the stream's text mode writes them.
TEST(CardText, ReservedWritesAsTheStreamWritesThem) {
  testing_support::TempDir dir;
  std::string built = dir.file("built"), plain = dir.file("plain");
  std::string whole;
  unsigned seed = 9;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  {
    OutputStream out(::open(built.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
    CardText text(out);
    for (int round = 0; round < 300; ++round) {
      char field[16 * 5];
      for (char& c : field) c = "ab\n\r \x81"[next() % 6];
      size_t length = next() % 3 == 0 ? sizeof field - 1 : next() % 20;
      field[length] = '\0';
      bool line_end = next() % 2 == 0;
      char* p = text.reserve(2 * sizeof field + 16);
      size_t got = 0;
      p = put_constant(p, "#K");
      p = put_value(p, field, got);
      p = line_end ? put_constant(p, "\x81\x97ID\n") : put_constant(p, " [");
      text.commit(p);
      ASSERT_EQ(got, length);
      whole += "#K" + std::string(field) + (line_end ? "\x81\x97ID\n" : " [");
    }
  }
  {
    OutputStream out(::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
    out.write(whole);
  }
  EXPECT_EQ(testing_support::read_file(built), testing_support::read_file(plain));
}

// Random texts (LF, CR, line ends across 64-byte blocks, texts longer than
// the builder's buffer) come out as one text-mode write of them all would
// write them.
TEST(CardText, TranslatesLineEndsAsTheStreamDoes) {
  testing_support::TempDir dir;
  unsigned seed = 7;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 50; ++round) {
    std::string whole;
    std::string built = dir.file("built"), plain = dir.file("plain");
    {
      OutputStream out(::open(built.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
      CardText text(out);
      for (int piece = 0, pieces = next() % 40; piece < pieces; ++piece) {
        std::string s(next() % 8 == 0 ? next() % 3000 : next() % 90, 'a');
        for (char& c : s) c = "ab\n\r \x81"[next() % 6];
        whole += s;
        text.add(s);
      }
    }
    {
      OutputStream out(::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
      out.write(whole);
    }
    ASSERT_EQ(testing_support::read_file(built), testing_support::read_file(plain)) << "round " << round;
  }
}

}  // namespace
