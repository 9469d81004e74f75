/*
 * Checks that a stream of bytes is cut into cards without losing a byte, and that one card's bytes
 * are then taken apart into its fields. Most reader tests go through split(), which reads until
 * something other than a card comes back, and joined(), which glues the pieces together again to
 * be compared with the input. The two steps meet in the fixture test, where a raw card is first
 * cut to its card_length and then parsed. The remaining tests give the parser and the date
 * conversion literal input.
 */
#include "cardfile/card_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace {

struct Split {
  CardRead end = CardRead::end;
  std::vector<RawCard> cards;
};

// Stops at the first result that is not a card and keeps it in end, so a too_long stops the loop
// as well and cards after it are not seen. The one RawCard is filled again on each turn; push_back
// stores a copy.
Split split(const std::string& bytes) {
  InputStream in(bytes, StreamMode::binary);
  CardReader reader(in);
  Split s;
  RawCard card;
  for (;;) {
    CardRead r = reader.next(card);
    if (r != CardRead::card) {
      s.end = r;
      return s;
    }
    s.cards.push_back(card);
  }
}

std::string joined(const Split& s) {
  std::string all;
  for (const RawCard& c : s.cards) all += c.bytes;
  return all;
}

TEST(CardReader, SplitsCardsWithWhatFollowsThem) {
  struct Case {
    const char* name;
    std::string input;
    CardRead end;
    std::vector<size_t> lines;        // of each card's "#S"
    std::vector<bool> complete;
    // Counted from "#S" through the "#E" line with its line end, without what follows: in the
    // first CR LF case 4 + 3 + 4 = 11, though the card's bytes hold the blank line too.
    std::vector<size_t> card_lengths;
  };
  const std::vector<Case> cases = {
      {"empty file", "", CardRead::end, {}, {}, {}},
      {"logcard's blank lines", "#S\r\nA\r\n#E\r\n\r\n#S\r\n#E\r\n\r\n", CardRead::end, {1, 5}, {true, true}, {11, 8}},
      {"forumcard's bare cards", "#S\r\n#E\r\n#S\r\n#E\r\n", CardRead::end, {1, 3}, {true, true}, {8, 8}},
      {"LF only, no end at last", "#S\n#E", CardRead::end, {1}, {true}, {5}},
      {"card without #E", "#S\r\nx\r\n#S\r\n#E\r\n", CardRead::end, {1, 3}, {false, true}, {7, 8}},
      {"last card without #E", "#S\r\n#E\r\n#S\r\nbody", CardRead::end, {1, 3}, {true, false}, {8, 8}},
      {"#E only once counts", "#S\n#E\n#E\n", CardRead::end, {1}, {true}, {6}},
      {"#S with more on its line is text", "#S\n#Sx\n#E\n", CardRead::end, {1}, {true}, {10}},
      {"not a card file", "hello\n#S\n#E\n", CardRead::not_cards, {}, {}, {}},
      {"#S not alone on the first line", "#S \n#E\n", CardRead::not_cards, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Split s = split(c.input);
    EXPECT_EQ(s.end, c.end);
    // An ASSERT, since the loop below indexes the expected lists by the number of cards read.
    ASSERT_EQ(s.cards.size(), c.lines.size());
    for (size_t i = 0; i < s.cards.size(); ++i) {
      EXPECT_EQ(s.cards[i].line, c.lines[i]);
      EXPECT_EQ(s.cards[i].complete, c.complete[i]);
      EXPECT_EQ(s.cards[i].card_length, c.card_lengths[i]);
    }
    // Input refused as not_cards gives no cards, so there is nothing to join.
    if (c.end == CardRead::end) {
      EXPECT_EQ(joined(s), c.input);
    }
  }
}

TEST(CardReader, LongLinesAndCardsAcrossBlocks) {
  // A body line longer than the stream's block and than the reader's piece.
  std::string body(3 * 1024 * 1024 + 7, 'x');
  std::string input = "#S\r\n" + body + "\r\n#E\r\n\r\n#S\r\n#E\r\n";
  Split s = split(input);
  ASSERT_EQ(s.cards.size(), 2u);
  EXPECT_EQ(s.cards[1].line, 5u);
  EXPECT_TRUE(s.cards[0].complete);
  EXPECT_EQ(joined(s), input);
}

TEST(CardReader, ACardTooLongToHoldIsSkipped) {
  std::string input = "#S\r\n" + std::string(CardReader::kMaxCardBytes, 'x') + "\r\n#E\r\n#S\r\n#E\r\n";
  InputStream in(input, StreamMode::binary);
  CardReader reader(in);
  RawCard card;
  EXPECT_EQ(reader.next(card), CardRead::too_long);
  EXPECT_EQ(card.line, 1u);
  EXPECT_TRUE(card.bytes.empty());
  ASSERT_EQ(reader.next(card), CardRead::card);
  EXPECT_EQ(card.line, 4u);
  EXPECT_EQ(card.bytes, "#S\r\n#E\r\n");
  EXPECT_EQ(reader.next(card), CardRead::end);
}

TEST(CardReader, FileOfTheFixtures) {
  std::string bytes = testing_support::read_file(FIXTURES_DIR "/logcard/session.card");
  Split s = split(bytes);
  EXPECT_EQ(s.end, CardRead::end);
  EXPECT_EQ(joined(s), bytes);
  ASSERT_GE(s.cards.size(), 4u);
  for (const RawCard& c : s.cards) EXPECT_TRUE(c.complete);

  // Cut to card_length so that what follows the card in the file does not reach the parser.
  ParsedCard message = parse_card(std::string_view(s.cards[0].bytes).substr(0, s.cards[0].card_length));
  EXPECT_EQ(message.kind, CardKind::message);
  EXPECT_EQ(message.forum, "PCOM01");
  EXPECT_EQ(message.base, "0012");
  EXPECT_EQ(message.reply, "0000");
  EXPECT_EQ(message.sender, "PXA01234");
  EXPECT_EQ(message.handle, "ハンドル");
  EXPECT_EQ(message.title, "新しい\tモデム");
  EXPECT_EQ(message.date, "1993/12/05");
  EXPECT_EQ(message.date_iso, "1993-12-05");
  EXPECT_FALSE(message.forum_name.has_value());
  EXPECT_EQ(message.keywords.size(), 8u);
  EXPECT_TRUE(message.body.starts_with("[ BASENOTE ] 0012\nTitle: "));
  EXPECT_TRUE(message.body.ends_with("-more(100%)-\n"));

  ParsedCard mail = parse_card(std::string_view(s.cards[3].bytes).substr(0, s.cards[3].card_length));
  EXPECT_EQ(mail.kind, CardKind::mail);
  EXPECT_EQ(mail.after_date, "22:10");
  EXPECT_EQ(mail.card_title, "FROM PXA01234 :打ち合わせ");
}

// In the literals a string is closed and reopened after \x97 where the next letter is a hex digit,
// as in "BAS" or "COLOR"; without the break the letter would be read as part of the escape.
TEST(CardReader, ParsesKeywordsOfEveryKind) {
  // A title card with a /K keyword and a width line.
  ParsedCard title = parse_card(
      "#S\r\n#W60\r\n#T \x89\xb9\x8a\x79 (MUSIC)\r\n#F\r\n#KMUSIC\x81\x97JUMP\r\n#K0000B\x81\x97" "BAS\r\n"
      "#K00000\x81\x97RES\r\n#Kextra\r\n\r\n    body\r\n#E\r\n");
  EXPECT_EQ(title.kind, CardKind::title);
  EXPECT_EQ(title.width, "60");
  // The space after "#T" belongs to the title.
  EXPECT_EQ(title.card_title, " 音楽 (MUSIC)");
  EXPECT_EQ(title.base, "0000B");
  EXPECT_EQ(title.extra_keywords, std::vector<std::string>{"extra"});
  EXPECT_EQ(title.body, "\n    body\n");

  // A value holding ＠ keeps it; an unknown field name is a tag still; an
  // at sign before text that is no field name leaves the keyword plain.
  ParsedCard other = parse_card(
      "#S\r\n#Ka\x81\x97" "b\x81\x97TITLE\r\n#Kv\x81\x97" "COLOR\r\n#Kx\x81\x97\x82\xa0\r\n#E\r\n");
  EXPECT_EQ(other.kind, CardKind::other);
  // The last ＠ parts value from tag, so "a＠b＠TITLE" gives the title "a＠b".
  EXPECT_EQ(other.title, "a＠b");
  ASSERT_EQ(other.keywords.size(), 3u);
  EXPECT_EQ(other.keywords[1].tag, "COLOR");
  EXPECT_EQ(other.keywords[1].value, "v");
  EXPECT_FALSE(other.keywords[2].tag.has_value());
  EXPECT_EQ(other.extra_keywords, std::vector<std::string>{"x＠あ"});

  // Bytes that are no Shift JIS stand as U+FFFD; the rest stays readable.
  ParsedCard bad = parse_card("#S\r\n#T\x82\xa0\xff\x82\r\n#E\r\n");
  // 0xff is one bad byte; the 0x82 after it starts a two-byte character that the line end cuts
  // off. Each gives one mark, and the CR is not swallowed as a second byte.
  EXPECT_EQ(bad.card_title, "あ\uFFFD\uFFFD");
}

// 1900 is no leap year, being divisible by 100 but not by 400, while 2000 is one. The other
// refused dates have a zero or too large month, a short year, the wrong separator or a letter for
// a digit.
TEST(CardReader, IsoDates) {
  struct Case {
    const char* date;
    const char* iso;  // nullptr: none
  };
  const Case cases[] = {
      {"1993/12/05", "1993-12-05"}, {"2000/02/29", "2000-02-29"}, {"1900/02/29", nullptr},
      {"1900/00/00", nullptr},      {"1993/13/01", nullptr},      {"93/12/05", nullptr},
      {"1993-12-05", nullptr},      {"1993/12/5x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    auto iso = iso_date(c.date);
    if (c.iso) {
      EXPECT_EQ(iso, c.iso);
    } else {
      EXPECT_FALSE(iso.has_value());
    }
  }
}

}  // namespace
