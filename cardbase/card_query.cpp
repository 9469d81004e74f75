/*
 * Builds and runs the queries that read cards back. All of them start from kColumns, whose first
 * parameter is the detail mask, and row_of turns each result into a CardRow. select_cards adds
 * conditions and their values side by side and hands the rows on one by one, while card_by_number
 * and thread_of return theirs. Keywords live in a table of their own and take a second query for
 * each card.
 */
#include "cardbase/card_query.h"

namespace cardbase {

namespace {

// The order of the columns is the order of the indexes in row_of; change both together. The masks
// 4 and 2 are kBody and kBytes, so a detail of 6 fetches both and 0 neither.
constexpr char kColumns[] =
    "SELECT c.id, c.kind, a.file, c.line, c.width, c.forum, c.base, c.reply, c.base_number, c.reply_number, "
    "c.forum_name, c.title, c.subject, c.sender, c.handle, c.date, c.date_iso, c.after_date, c.card_title, "
    "CASE WHEN ?1 & 4 THEN c.body ELSE '' END, CASE WHEN ?1 & 2 THEN c.bytes END "
    "FROM cards c JOIN adds a ON a.id = c.add_id";

// Counts the bytes that do not continue a UTF-8 character: "会議" has 6 bytes but counts as 2.
size_t characters(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// As the trigram tokenizer folds case, for the ASCII letters that lower() folds.
std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::optional<std::int64_t> optional_integer(const Statement& s, int column) {
  if (s.is_null(column)) return std::nullopt;
  return s.integer(column);
}

CardRow row_of(const Statement& s) {
  CardRow row;
  row.id = s.integer(0);
  row.kind = s.text(1);
  row.file = s.text(2);
  row.line = s.integer(3);
  row.width = s.optional_text(4);
  row.forum = s.optional_text(5);
  row.base = s.optional_text(6);
  row.reply = s.optional_text(7);
  row.base_number = optional_integer(s, 8);
  row.reply_number = optional_integer(s, 9);
  row.forum_name = s.optional_text(10);
  row.title = s.optional_text(11);
  row.subject = s.optional_text(12);
  row.sender = s.optional_text(13);
  row.handle = s.optional_text(14);
  row.date = s.optional_text(15);
  row.date_iso = s.optional_text(16);
  row.after_date = s.optional_text(17);
  row.card_title = s.optional_text(18);
  row.body = s.text(19);
  row.bytes = s.blob(20);
  return row;
}

void load_keywords(Database& db, CardRow& row) {
  Statement s(db, "SELECT tag, value FROM keywords WHERE card_id = ?1 ORDER BY position");
  s.bind(1, row.id);
  while (s.step()) row.keywords.push_back({s.optional_text(0), std::string(s.text(1))});
}

// ?1 of a query on kColumns is the CardDetail asked for: a listing neither
// fetches nor sorts the bodies, which are most of a card's bytes.

// Each card as its query returns it, its keywords added when asked for.
void each_row(Database& db, Statement& s, unsigned detail, const std::function<void(const CardRow&)>& each) {
  // Prepared once for the whole listing, and only if keywords are wanted, then bound anew for each
  // card.
  std::optional<Statement> keywords;
  if (detail & kKeywords) keywords.emplace(db, "SELECT tag, value FROM keywords WHERE card_id = ?1 ORDER BY position");
  while (s.step()) {
    CardRow row = row_of(s);
    if (keywords) {
      keywords->bind(1, row.id);
      while (keywords->step()) row.keywords.push_back({keywords->optional_text(0), std::string(keywords->text(1))});
      // SQLite refuses new bindings on a statement that is still in use, so it is reset before the
      // next card.
      keywords->reset();
    }
    each(row);
  }
}

}  // namespace

// The word a"b becomes "a""b", with the outer quotes part of the result.
std::string fts5_phrase(const std::string& word) {
  std::string phrase = "\"";
  for (char c : word) {
    if (c == '"') phrase += '"';
    phrase += c;
  }
  return phrase + "\"";
}

// Each filter that is set narrows the result by one more AND. Words of three characters or more go
// to the full-text index together, and shorter ones are each searched for in the stored columns.
void select_cards(Database& db, const CardFilter& filter, CardOrder order, unsigned detail,
                  const std::function<void(const CardRow&)>& each) {
  std::string sql = kColumns;
  // A condition that is true for every card, so that each filter can simply begin with AND.
  sql += " WHERE 1";
  // The values, in the order of their parameters from ?2 on.
  std::vector<std::string> values;
  // Stores a value and returns its placeholder. The first value gives "?2", because ?1 is the
  // detail mask.
  auto parameter = [&](const std::string& value) {
    values.push_back(value);
    return "?" + std::to_string(values.size() + 1);
  };

  std::string phrases;
  for (const std::string& word : filter.words) {
    if (word.empty()) continue;
    if (characters(word) >= kTrigram) {
      // FTS5 reads phrases set side by side as an AND, so a card must hold all of them.
      phrases += (phrases.empty() ? "" : " ") + fts5_phrase(word);
      continue;
    }
    // Among the stored text, never the full-text table's: LIKE and GLOB on
    // it find nothing under the trigram tokenizer of some versions.
    std::string p = parameter(ascii_lower(word));
    // One numbered parameter serves all five columns, so the word is bound once. The body is
    // searched even when detail leaves it out of the result.
    sql += " AND (instr(lower(coalesce(c.card_title, '')), " + p + ") OR instr(lower(coalesce(c.title, '')), " + p +
           ") OR instr(lower(coalesce(c.subject, '')), " + p + ") OR instr(lower(coalesce(c.handle, '')), " + p +
           ") OR instr(lower(c.body), " + p + "))";
  }
  if (!phrases.empty()) sql += " AND c.id IN (SELECT rowid FROM card_text WHERE card_text MATCH " + parameter(phrases) + ")";
  if (filter.forum) sql += " AND c.forum = " + parameter(*filter.forum);
  if (filter.sender) sql += " AND c.sender = " + parameter(*filter.sender);
  // A card without an ISO date passes neither this test nor the next, as a comparison with NULL is
  // not true.
  if (filter.since) sql += " AND c.date_iso >= " + parameter(*filter.since);
  if (filter.until) sql += " AND c.date_iso <= " + parameter(*filter.until);
  if (filter.kind) sql += " AND c.kind = " + parameter(*filter.kind);
  // IS NULL gives 0 for dated cards and 1 for the rest, which puts the undated ones last.
  sql += order == CardOrder::newest_first
             ? " ORDER BY c.date_iso IS NULL, c.date_iso DESC, c.after_date DESC, c.id DESC"
             : " ORDER BY c.id";
  if (filter.limit) sql += " LIMIT " + std::to_string(*filter.limit);  // a number of ours, not text

  Statement s(db, sql);
  s.bind(1, static_cast<std::int64_t>(detail));
  // values[0] belongs to ?2, hence the offset of 2.
  for (size_t i = 0; i < values.size(); ++i) s.bind(static_cast<int>(i + 2), std::string_view(values[i]));
  each_row(db, s, detail, each);
}

std::optional<CardRow> card_by_number(Database& db, std::int64_t id, unsigned detail) {
  Statement s(db, std::string(kColumns) + " WHERE c.id = ?2");
  s.bind(1, static_cast<std::int64_t>(detail)).bind(2, id);
  if (!s.step()) return std::nullopt;
  CardRow row = row_of(s);
  s.reset();
  if (detail & kKeywords) load_keywords(db, row);
  return row;
}

// Returns rows without body, bytes or keywords. A card whose base note is not a number has no
// thread, even if it is a message.
std::vector<CardRow> thread_of(Database& db, const CardRow& card) {
  std::vector<CardRow> rows;
  if (card.kind != "message" || !card.forum || !card.base_number) return rows;
  // SQLite sorts NULL first in ascending order, so the base note, which has no reply number, comes
  // before its replies.
  Statement s(db, std::string(kColumns) +
                      " WHERE c.kind = 'message' AND c.forum = ?2 AND c.base_number = ?3"
                      " ORDER BY c.reply_number, c.id");
  s.bind(1, std::int64_t{0}).bind(2, *card.forum).bind(3, *card.base_number);
  while (s.step()) rows.push_back(row_of(s));
  return rows;
}

}  // namespace cardbase
