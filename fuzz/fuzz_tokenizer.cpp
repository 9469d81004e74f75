// next_token and to_int16 against plain references: a strtok walk written
// with positions over an unchanged copy, and a decimal conversion that keeps
// the whole value and wraps it only at the end.
//
// Input: a count of delimiter sets (1 to 4), each a length byte (0 to 7) and
// its bytes; the rest is the text, up to its first NUL. The calls cycle through
// the sets until the text is used up.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/decimal.h"
#include "common/next_token.h"
#include "fuzz_support.h"

namespace {

// The delimiter sets are C strings: a NUL would end one early, so it goes.
std::string take_delimiters(ByteReader& in) {
  std::string set(in.bytes(in.byte() & 7));
  set.erase(std::remove(set.begin(), set.end(), '\0'), set.end());
  return set;
}

// The tokens of a strtok walk as (start, length); the walk ends at the first
// missing token.
struct Token {
  size_t start;
  size_t length;
};

std::vector<Token> reference_tokens(const std::string& text, const std::vector<std::string>& sets,
                                    size_t calls) {
  std::vector<Token> tokens;
  size_t pos = 0;
  for (size_t i = 0; i < calls; ++i) {
    const std::string& set = sets[i % sets.size()];
    size_t start = text.find_first_not_of(set, pos);
    if (start == std::string::npos) break;
    size_t stop = text.find_first_of(set, start);
    if (stop == std::string::npos) stop = text.size();
    tokens.push_back({start, stop - start});
    pos = stop < text.size() ? stop + 1 : stop;
  }
  return tokens;
}

int16_t reference_int16(const char* text) {
  size_t i = 0;
  while (text[i] == ' ' || text[i] == '\t') ++i;
  bool negative = text[i] == '-';
  if (text[i] == '+' || text[i] == '-') ++i;
  int64_t value = 0;  // kept modulo 65536 as it grows
  for (; text[i] >= '0' && text[i] <= '9'; ++i) value = (value * 10 + (text[i] - '0')) % 65536;
  if (negative) value = (65536 - value) % 65536;
  return static_cast<int16_t>(value >= 32768 ? value - 65536 : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  std::vector<std::string> sets(1 + in.byte() % 4);
  for (std::string& set : sets) set = take_delimiters(in);
  std::string_view rest = in.rest();
  std::string text(rest.substr(0, rest.find('\0')));

  FUZZ_CHECK(to_int16(text.c_str()) == reference_int16(text.c_str()));
  FUZZ_CHECK(to_int16(nullptr) == 0);

  const size_t calls = text.size() + 2;  // enough to see the walk end
  std::vector<Token> expected = reference_tokens(text, sets, calls);
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  TokenCursor cursor(buffer.data());
  size_t found = 0;
  for (size_t i = 0; i < calls; ++i) {
    char* token = next_token(cursor, sets[i % sets.size()].c_str());
    if (found == expected.size()) {
      FUZZ_CHECK(token == nullptr && cursor.rest == nullptr);
      continue;
    }
    const Token& want = expected[found++];
    FUZZ_CHECK(token == buffer.data() + want.start);
    FUZZ_CHECK(std::strlen(token) == want.length);
    FUZZ_CHECK(std::memcmp(token, text.data() + want.start, want.length) == 0);
    FUZZ_CHECK(to_int16(token) == reference_int16(token));
  }
  // Only the byte after each token may have been overwritten, and only with a NUL.
  std::vector<char> cut(text.begin(), text.end());
  cut.push_back('\0');
  for (const Token& t : expected) cut[t.start + t.length] = '\0';
  FUZZ_CHECK(cut == buffer);
  FUZZ_CHECK(std::strcmp(or_empty(nullptr), "") == 0);
  return 0;
}
