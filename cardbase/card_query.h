// Selecting cards: the words and filters of find and export, as one query
// whose every value is a bound parameter.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cardbase/sqlite.h"

namespace cardbase {

struct CardFilter {
  std::vector<std::string> words;       // UTF-8; a card holds every one
  std::optional<std::string> forum;     // ＠JUMP, exactly
  std::optional<std::string> sender;    // ＠ID, exactly
  std::optional<std::string> since;     // YYYY-MM-DD, the day included
  std::optional<std::string> until;     // YYYY-MM-DD, the day included
  std::optional<std::string> kind;      // "message", "mail", "title", "other"
  std::optional<std::int64_t> limit;
};

// A stored card with every field; NULL fields empty.
struct CardKeywordRow {
  std::optional<std::string> tag;
  std::string value;
};
struct CardRow {
  std::int64_t id = 0;
  std::string kind;
  std::string file;
  std::int64_t line = 0;
  std::optional<std::string> width, forum, base, reply, forum_name, title, subject, sender, handle, date,
      date_iso, after_date, card_title;
  std::optional<std::int64_t> base_number, reply_number;
  std::string body;
  std::vector<CardKeywordRow> keywords;  // with CardDetail::keywords
  std::string bytes;                     // with CardDetail::bytes
};

enum class CardOrder {
  newest_first,  // by date, the cards without one last; then the last added first
  as_added,
};
enum CardDetail : unsigned { kFields = 0, kKeywords = 1, kBytes = 2, kBody = 4 };

// Calls `each` for every card that passes `filter`, in `order`, one at a time.
void select_cards(Database& db, const CardFilter& filter, CardOrder order, unsigned detail,
                  const std::function<void(const CardRow&)>& each);

// The card of that number, if there is one.
std::optional<CardRow> card_by_number(Database& db, std::int64_t id, unsigned detail);

// The base note of the forum and number of `card` and the replies to it, in
// reply order; empty when `card` is no forum message.
std::vector<CardRow> thread_of(Database& db, const CardRow& card);

// A word as FTS5 takes it as text: one phrase in double quotes, each quote
// in it doubled, so that no operator, column name or prefix mark in it is
// read as such.
std::string fts5_phrase(const std::string& word);

// Words shorter than the trigram tokenizer can find are looked for with
// instr(); this many characters and more through the full-text index.
inline constexpr std::size_t kTrigram = 3;

}  // namespace cardbase
