// The card lines built without printf give printf's bytes.
#include "card_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "test_support.h"

namespace {

TEST(CardText, DecimalsAsPrintfWritesThem) {
  const int values[] = {0, 1, 7, 9, 10, 99, 100, 999, 1000, 9999, 10000, 32767, -1, -5, -12, -999,
                        -1000, -32768, 34667, INT_MAX, INT_MIN};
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
    text.add("#T").add_field("AB\n").add(" [").add_decimal(12, 4, '0').add("]:");
    text.add_left_justified("subject", 10).add("|").add_left_justified("longer than ten", 10).add("\n");
  }
  EXPECT_EQ(testing_support::read_file(path), "#TAB\r\n [0012]:subject   |longer than ten\r\n");
}

}  // namespace
