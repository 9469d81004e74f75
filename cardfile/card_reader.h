// Reading card files back: the file split into its cards, each kept with its
// exact bytes, and a card's lines parsed into its fields (cardfile(5)).
//
// The reader works on a stream, so a test or a fuzzer drives it from memory
// and a card file of any size is read one card at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/input_stream.h"

// One card as it stands in the file.
struct RawCard {
  // From its "#S" line up to the next "#S" line or the end of the file: the
  // card, then whatever follows its "#E" (logcard's empty line), so that the
  // cards of a file laid end to end give the file again.
  std::string bytes;
  size_t card_length = 0;  // the bytes up to and including the "#E" line
  size_t line = 0;         // the line number of its "#S", from 1
  bool complete = false;   // an "#E" line came before the next "#S" or the end
};

enum class CardRead {
  card,       // `card` holds the next card, complete or not
  end,        // no more cards
  not_cards,  // the file does not begin with a "#S" line; nothing was read as a card
  failed,     // a read failed: the stream's error() says why
  too_long,   // a card longer than kMaxCardBytes: `card.line` says which; it is skipped
};

class CardReader {
 public:
  // A card is held in memory whole; a longer one cannot be a card of the
  // writers (the longest message of a log is a few hundred lines), and the
  // limit keeps a file that never repeats "#S" from taking all memory.
  static constexpr size_t kMaxCardBytes = 64 * 1024 * 1024;

  // Reads `in`, which should be in binary mode so that the bytes stay exact.
  explicit CardReader(InputStream& in) : in_(in) {}

  CardRead next(RawCard& card);

 private:
  // The next line with its line end into `line`; false at the end or on failure.
  bool next_line(std::string& line);
  bool fill();

  InputStream& in_;
  std::string buffer_;
  size_t begin_ = 0;
  bool eof_ = false;
  bool started_ = false;
  bool at_line_start_ = true;  // the next piece begins a line
  bool have_pending_ = false;  // `pending_` holds the "#S" line of the next card
  std::string pending_;
  size_t line_number_ = 0;
  size_t pending_line_ = 0;
};

enum class CardKind { message, mail, title, other };

// A keyword line's text: a tagged one ("value＠NAME") has its field name in
// `tag`; a plain one has none.
struct CardKeyword {
  std::optional<std::string> tag;
  std::string value;
};

// A card's fields in UTF-8, its line ends LF. A field the card lacks stays
// empty (std::nullopt), apart from one it holds with an empty value.
struct ParsedCard {
  CardKind kind = CardKind::other;
  std::optional<std::string> width;       // the "#W" line's text after "#"
  std::optional<std::string> forum;       // ＠JUMP
  std::optional<std::string> base;        // ＠BAS as it stands ("0012", "0000B")
  std::optional<std::string> reply;       // ＠RES as it stands
  std::optional<std::string> forum_name;  // ＠会議室
  std::optional<std::string> title;       // ＠TITLE
  std::optional<std::string> subject;     // ＠SUBJECT
  std::optional<std::string> sender;      // ＠ID
  std::optional<std::string> handle;      // ＠HANDLE
  std::optional<std::string> date;        // the first plain keyword of a message or mail
  std::optional<std::string> date_iso;    // the date as YYYY-MM-DD, where it is one
  std::optional<std::string> after_date;  // a mail's plain keyword after the date (its time)
  std::vector<std::string> extra_keywords;  // the other plain keywords, in order
  std::vector<CardKeyword> keywords;        // every keyword line, in order
  std::optional<std::string> card_title;  // the "#T" line's text
  std::string body;                       // the body lines, each with its LF
};

// Parses the card part of `bytes` (a RawCard's first card_length bytes:
// "#S" to "#E"), Shift JIS, through the system's CP932 tables. A byte that
// is no Shift JIS character becomes U+FFFD.
ParsedCard parse_card(std::string_view card);

// "1993/12/05" as "1993-12-05"; nothing when it is no date of the calendar.
std::optional<std::string> iso_date(std::string_view date);

// Shift JIS text in UTF-8, CR LF as LF, a byte that is no character as U+FFFD.
std::string card_text_utf8(std::string_view shift_jis);
