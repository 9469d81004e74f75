#include "common/next_token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Call {
  const char* delimiters;
  const char* expected;  // nullptr: a missing token
};

struct Case {
  const char* text;
  std::vector<Call> calls;
};

TEST(NextToken, BehavesLikeStrtokWithASetPerCall) {
  const Case cases[] = {
      {"Note 0123 (SIG01)\n", {{" ", "Note"}, {" ", "0123"}, {" ", "(SIG01)\n"}, {" ", nullptr}}},
      {"  lead  spaces ", {{" ", "lead"}, {" ", "spaces"}, {" ", nullptr}}},
      {"", {{" ", nullptr}, {" ", nullptr}}},
      {"   ", {{" ", nullptr}}},
      // The delimiter that ended a token is gone: the next call does not see it.
      {"a:b c", {{" :", "a"}, {" ", "b"}, {" ", "c"}}},
      {"x(y)z", {{"()", "x"}, {"()", "y"}, {"()", "z"}, {"()", nullptr}}},
      {"12/05/93 10:00", {{" /()", "12"}, {" /()", "05"}, {" ", "93"}, {" ", "10:00"}}},
      // Bytes above 0x7F (Shift JIS) are delimiters and token bytes like any other.
      {"\x82\xa0x\x81\x40y\x81", {{"\x81", "\x82\xa0x"}, {"\x81", "\x40y"}, {"\x81", nullptr}}},
      {"\xff\xfe" "a\xff", {{"\xff\xfe", "a"}, {"\xff", nullptr}}},
      // Once the text is used up, every later call finds nothing.
      {"one", {{" ", "one"}, {" ", nullptr}, {"x", nullptr}}},
  };
  for (const auto& c : cases) {
    std::string copy = c.text;
    TokenCursor cursor(copy.data());
    for (const auto& call : c.calls) {
      char* token = next_token(cursor, call.delimiters);
      if (call.expected)
        EXPECT_STREQ(token, call.expected) << c.text;
      else
        EXPECT_EQ(token, nullptr) << c.text;
    }
  }
}

TEST(NextToken, OrEmpty) {
  EXPECT_STREQ(or_empty(nullptr), "");
  EXPECT_STREQ(or_empty("a"), "a");
}

}  // namespace
