/*
 * Drives add_keyword and set_width with typed option text under a chosen character set and checks
 * the result code, the flag or count, and the stored bytes. Each table row gets its own Locale and
 * a fresh CardOptions, so no row sees what an earlier one stored. Under UTF-8 the text is
 * converted before its length is judged; under "C" the bytes are kept as typed. The last test
 * fills the slots first and shows that a full list outranks the other refusals.
 */
#include "cardfile/card_options.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>

#include "common/terminal_text.h"

namespace {

// The run's character set for one test; the "C" locale again after it. On
// Windows the character set is the program's code page, UTF-8 by the
// manifest that the test program carries as the tools do: a case for
// another character set is passed over there.
class Locale {
 public:
#ifdef _WIN32
  // Nothing is switched here: ok_ only tells whether the wanted name and the running program agree
  // on UTF-8, so "C" fails to match in a UTF-8 program.
  explicit Locale(const char* name) : ok_(std::string_view(name).ends_with(".UTF-8") == locale_is_utf8()) {}
  // Ask this before ok(): on a mismatch ok() is false too, and an assertion on it would fail the
  // test instead of skipping the row.
  bool passed_over() const { return !ok_; }
#else
  // setlocale returns null for a locale that is not installed and then changes nothing.
  explicit Locale(const char* name) { ok_ = std::setlocale(LC_CTYPE, name) != nullptr; }
  // Runs also when an ASSERT leaves the test early, so the next test starts from "C".
  ~Locale() { std::setlocale(LC_CTYPE, "C"); }
  bool passed_over() const { return false; }
#endif
  bool ok() const { return ok_; }

 private:
  bool ok_;
};

std::string repeated(const std::string& part, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += part;
  return s;
}

const std::string kTravelUtf8 = "\xE6\x97\x85\xE8\xA1\x8C";  // "旅行"
const std::string kTravelSjis = "\x97\xB7\x8D\x73";
// Three bytes against two, so a limit test can tell which form was counted: 27 of them are 81
// bytes typed but 54 stored.
const std::string kAUtf8 = "\xE3\x81\x82", kASjis = "\x82\xA0";  // "あ"

struct Case {
  const char* locale;
  // The option as typed without its dash, the letter K or W included.
  std::string from_letter;
  OptionResult result;
  std::string stored;  // keyword slot or width line, when stored
};

TEST(TypedOptions, KeywordsInUtf8AreStoredInShiftJisAndCountItsBytes) {
  // The limit is 78 bytes after the K: 39 letters make 39 * 2 = 78 and fit, one "x" more makes 79.
  const Case cases[] = {
      {"C.UTF-8", "K" + kTravelUtf8, OptionResult::stored, "K" + kTravelSjis},
      {"C.UTF-8", "K" + repeated(kAUtf8, 27), OptionResult::stored, "K" + repeated(kASjis, 27)},  // 81 bytes typed
      {"C.UTF-8", "K" + repeated(kAUtf8, 39), OptionResult::stored, "K" + repeated(kASjis, 39)},  // 78 after K
      {"C.UTF-8", "K" + repeated(kAUtf8, 39) + "x", OptionResult::too_long, ""},
      {"C.UTF-8", "K\xF0\x9F\x98\x80", OptionResult::no_shift_jis_form, ""},      // an emoji
      {"C.UTF-8", "Kx\xF0\xA0\xAE\xB7", OptionResult::no_shift_jis_form, ""},     // U+20BB7
      {"C.UTF-8", "K" + kTravelSjis, OptionResult::stored, "K" + kTravelSjis},   // not UTF-8: as it stands
      {"C.UTF-8", "Kplain", OptionResult::stored, "Kplain"},
      {"C", "K" + kTravelUtf8, OptionResult::stored, "K" + kTravelUtf8},  // another locale: as it stands
      {"C", "K\xF0\x9F\x98\x80", OptionResult::stored, "K\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    Locale locale(c.locale);
    if (locale.passed_over()) continue;
    ASSERT_TRUE(locale.ok()) << c.locale << " is not installed";
    CardOptions options;
    EXPECT_EQ(add_keyword(options, c.from_letter.c_str()), c.result) << c.from_letter;
    EXPECT_EQ(options.keyword_count, c.result == OptionResult::stored ? 1 : 0);
    // A refused keyword must leave the slot empty, with no half-converted text in it.
    EXPECT_EQ(options.keywords[0], c.stored) << c.from_letter;
  }
}

TEST(TypedOptions, WidthInUtf8IsStoredInShiftJisAndCountsItsBytes) {
  // The limit is 76 bytes after the W, 38 * 2; the "#" and the line end of the stored line are not
  // counted in it.
  const Case cases[] = {
      {"C.UTF-8", "W" + kTravelUtf8, OptionResult::stored, "#W" + kTravelSjis + "\n"},
      {"C.UTF-8", "W" + repeated(kAUtf8, 38), OptionResult::stored, "#W" + repeated(kASjis, 38) + "\n"},  // 76
      {"C.UTF-8", "W" + repeated(kAUtf8, 38) + "x", OptionResult::too_long, ""},
      {"C.UTF-8", "W6\xF0\x9F\x98\x80", OptionResult::no_shift_jis_form, ""},
      {"C", "W" + kTravelUtf8, OptionResult::stored, "#W" + kTravelUtf8 + "\n"},
  };
  for (const Case& c : cases) {
    Locale locale(c.locale);
    if (locale.passed_over()) continue;
    ASSERT_TRUE(locale.ok()) << c.locale << " is not installed";
    CardOptions options;
    EXPECT_EQ(set_width(options, c.from_letter.c_str()), c.result) << c.from_letter;
    EXPECT_EQ(options.width_flag, c.result == OptionResult::stored);
    EXPECT_EQ(options.width_line, c.stored) << c.from_letter;
  }
}

TEST(TypedOptions, AnEleventhKeywordIsIgnoredConvertibleOrNot) {
  Locale locale("C.UTF-8");
  ASSERT_TRUE(locale.ok());
  CardOptions options;
  // Equal keywords are not merged: each "Kk" takes a slot of its own.
  for (int i = 0; i < CardOptions::kMaxKeywords; ++i) ASSERT_EQ(add_keyword(options, "Kk"), OptionResult::stored);
  // With a free slot these would be stored, refused for want of a Shift_JIS form, and refused as
  // too long.
  for (std::string more : {"K" + kTravelUtf8, std::string("K\xF0\x9F\x98\x80"), "K" + repeated("x", 90)}) {
    EXPECT_EQ(add_keyword(options, more.c_str()), OptionResult::ignored) << more;
  }
  EXPECT_EQ(options.keyword_count, CardOptions::kMaxKeywords);
}

}  // namespace
