#include "logcard/lookup.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "test_support.h"

using namespace logcard;

using testing_support::TempDir;

namespace {

TEST(ParseLookupLine, KeysAndValues) {
  const struct {
    const char *line, *key, *value;
  } cases[] = {
      {"A001 Blue Sky\n", "A001", "Blue Sky"},
      {"A001\tBlue\n", "A001\tBlue", ""},  // only the space separates
      {"A001   Blue  \n", "A001", "Blue  "},
      {"A001\x81@Blue x\n", "A001\x81@Blue", "x"},  // a full-width space is no separator
      {"  A B\n", "  A", "A B"},  // leading spaces stay in the key
      {"A001 last", "A001", "last"},  // no newline: nothing is lost
      {"A001 x\r", "A001", "x\r"},
      {"\n", "", ""},
      {"   \n", "   ", ""},
  };
  for (const auto& c : cases) {
    LookupEntry e = parse_lookup_line(c.line);
    EXPECT_STREQ(e.key, c.key) << c.line;
    EXPECT_STREQ(e.value, c.value) << c.line;
  }
}

TEST(ParseLookupLine, LongFieldsAreCutAtCharacterBoundaries) {
  std::string wide;  // 40 double-byte characters, lead bytes of both ranges
  for (int i = 0; i < 20; ++i) wide += "\x82\xa0\xe0\x40";
  const struct {
    std::string field, cut;
  } cases[] = {
      {std::string(100, 'k'), std::string(79, 'k')},
      {"k" + wide, "k" + wide.substr(0, 78)},    // the pair fits byte 79 exactly
      {"kk" + wide, "kk" + wide.substr(0, 76)},  // a pair reaching byte 80 goes whole
      {std::string(78, 'k') + "\x82", std::string(78, 'k') + "\x82"},  // a lone lead byte at the end
  };
  for (const auto& c : cases) {
    LookupEntry e = parse_lookup_line((c.field + " " + c.field + "\n").c_str());
    EXPECT_EQ(std::string(e.key), c.cut);
    EXPECT_EQ(std::string(e.value), c.cut);
  }
}

LookupTable load(const std::string& bytes, LoadResult* result = nullptr) {
  TempDir dir;
  testing_support::write_file(dir.file("list"), bytes);
  LookupTable t;
  LoadResult r = load_lookup_file(dir.file("list").c_str(), t);
  EXPECT_EQ(r.status, LoadStatus::loaded);
  if (result) *result = r;
  return t;
}

const char* value(const LookupTable& t, const char* key) {
  const char* v = lookup_handle(t, key);
  return v ? v : "(none)";
}

TEST(LookupTable, LoadSortAndFind) {
  LookupTable t = load(
      "abc small\r\nABC capital\r\nPXC00777 Sakura\r\n\x82\xa0 wide\r\nB2 x\r\n\r\n"
      "PXC00777 Hanako\r\nZZ end");
  ASSERT_EQ(t.count, 8);
  EXPECT_STREQ(t.entries.front().key, "");
  EXPECT_STREQ(t.entries.back().key, "\x82\xa0");  // bytes compare unsigned
  for (int i = 1; i < t.count; ++i) EXPECT_LE(compare_keys(t.entries[i - 1], t.entries[i]), 0);
  EXPECT_STREQ(value(t, "ABC"), "capital");
  EXPECT_STREQ(value(t, "abc"), "small");
  EXPECT_STREQ(value(t, "PXC00777"), "Hanako");  // the line that stood last wins
  EXPECT_STREQ(value(t, "ZZ"), "end");
  EXPECT_STREQ(value(t, ""), "");  // the empty line made an entry
  EXPECT_STREQ(value(t, "\x82\xa0"), "wide");
  EXPECT_STREQ(value(t, "PXC"), "(none)");  // a beginning of a key is no key
  EXPECT_STREQ(value(t, "PXC007770"), "(none)");
  EXPECT_STREQ(lookup_forum(t, "B2"), "x");
}

TEST(LookupTable, EmptyLongLinesAndUnloaded) {
  LookupTable empty = load("");
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(find_entry(empty, ""), -1);

  // A line over 255 bytes comes in pieces, each an entry of its own.
  LookupTable pieces = load(std::string(300, 'k') + "\r\n");
  ASSERT_EQ(pieces.count, 2);
  EXPECT_EQ(std::string(pieces.entries[0].key), std::string(45, 'k'));
  EXPECT_EQ(std::string(pieces.entries[1].key), std::string(79, 'k'));

  // Equal keys, many of them: always the last one in file order.
  std::string many;
  for (int i = 0; i < 1000; ++i) many += "K" + std::to_string(i % 7) + " v" + std::to_string(i) + "\n";
  LookupTable dup = load(many);
  EXPECT_EQ(dup.count, 1000);
  EXPECT_STREQ(value(dup, "K0"), "v994");
  EXPECT_STREQ(value(dup, "K5"), "v999");

  LookupTable unloaded;
  unloaded.count = -1;
  EXPECT_EQ(find_entry(unloaded, "K0"), -1);
}

TEST(LookupTable, OpenAndReadFailures) {
  TempDir dir;
  LookupTable t;
  LoadResult missing = load_lookup_file(dir.file("missing").c_str(), t);
  EXPECT_EQ(missing.status, LoadStatus::cannot_open);
  EXPECT_EQ(missing.error, ENOENT);
  EXPECT_EQ(load_lookup_file("", t).status, LoadStatus::cannot_open);
  LoadResult directory = load_lookup_file(dir.path().c_str(), t);
  // A directory opens as a file on POSIX and fails its first read; Windows opens none.
  EXPECT_EQ(directory.status, testing_support::kWindows ? LoadStatus::cannot_open : LoadStatus::read_failed);
  EXPECT_EQ(directory.error, EISDIR);
}

TEST(LookupTable, AListSavedInUtf8IsReadAsItsShiftJisText) {
  const std::string travel_utf8 = "\xE6\x97\x85\xE8\xA1\x8C", travel_sjis = "\x97\xB7\x8D\x73";  // "旅行"
  std::string a_utf8, a_sjis;  // 40 "あ": 120 bytes in UTF-8, 80 in Shift JIS
  for (int i = 0; i < 40; ++i) a_utf8 += "\xE3\x81\x82", a_sjis += "\x82\xA0";
  const struct {
    std::string list;
    const char* key;
    std::string value;
  } cases[] = {
      {"\xEF\xBB\xBFPXA01234 " + travel_utf8 + "\r\n", "PXA01234", travel_sjis},  // marked
      {"X y\r\nPXA01234 " + travel_utf8 + "\r\n", "PXA01234", travel_sjis},       // three-byte sequences
      {"\xEF\xBB\xBF" "PXA01234 ok\r\n", "PXA01234", "ok"},
      {"PXA01234 " + travel_utf8 + "\r\n\x1A\xFF\xFF", "PXA01234", travel_sjis},  // up to the Ctrl-Z
      {"PXA01234 " + a_utf8 + "\r\n", "PXA01234", a_sjis.substr(0, 78)},  // the cut counts Shift JIS bytes
      {"PXA01234 \xC3\xB1\r\n", "PXA01234", "\xC3\xB1"},  // half-width kana that pass for UTF-8 stay
      {"PXA01234 " + travel_sjis + "\r\n", "PXA01234", travel_sjis},
      {"PXA01234 " + travel_utf8 + " \x97\xB7\r\n", "PXA01234",  // not UTF-8 throughout: as bytes
       (travel_utf8 + " \x97\xB7")},
  };
  for (const auto& c : cases) {
    LookupTable t = load(c.list);
    EXPECT_EQ(value(t, c.key), c.value) << c.list;
  }
}

TEST(LookupTable, AUtf8ListThatShiftJisCannotWriteIsNotLoaded) {
  const struct {
    std::string list;
    size_t line;
  } cases[] = {
      {"A \xE6\x97\x85\nB y\r\nC \xF0\x9F\x98\x80\r\n", 3},  // an emoji
      {"\xF0\xA0\xAE\xB7 \xE6\x97\x85\n", 1},                 // U+20BB7
      {"\xEF\xBB\xBF" "A x\r\nB \x97\xB7\r\n", 2},            // marked, but Shift JIS in it
      {"\xEF\xBB\xBF\n\n\n\xE6\x97", 4},                      // marked, cut off at the end
  };
  for (const auto& c : cases) {
    TempDir dir;
    testing_support::write_file(dir.file("list"), c.list);
    LookupTable t;
    LoadResult r = load_lookup_file(dir.file("list").c_str(), t);
    EXPECT_EQ(r.status, LoadStatus::no_shift_jis_form) << c.list;
    EXPECT_EQ(r.line, c.line) << c.list;
    EXPECT_EQ(t.count, 0);
  }
}

}  // namespace
