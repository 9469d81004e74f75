/*
 * Adds the cards of one file to the database within a single transaction. Each complete card is
 * parsed, given its identity and looked up among the cards of earlier adds; a new one goes into
 * the cards, keywords and card_text tables. CardStore holds the prepared statements and the id of
 * the current add, so begin must run before its other methods. The counts go back to the caller,
 * and progress hears of each card as it is handled.
 */
#include "cardbase/card_store.h"

#include <ctime>
#include <optional>

#include "cardbase/card_identity.h"
#include "cardfile/card_reader.h"

namespace cardbase {

namespace {

// Gives the time in the form 2001-02-03T04:05:06Z.
std::string utc_now() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  // The Windows function takes its arguments in the opposite order.
  gmtime_s(&tm, &now);
#else
  gmtime_r(&now, &tm);
#endif
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

std::optional<std::int64_t> as_column(std::optional<long long> n) {
  if (!n) return std::nullopt;
  return static_cast<std::int64_t>(*n);
}

// The statements of one file's add, prepared once.
class CardStore {
 public:
  explicit CardStore(Database& db)
      : db_(db),
        add_(db, "INSERT INTO adds(file, added_at) VALUES (?1, ?2)"),
        seen_(db, "SELECT 1 FROM cards WHERE identity = ?1 AND add_id <> ?2 LIMIT 1"),
        card_(db,
              "INSERT INTO cards(add_id, line, kind, identity, width, forum, base, reply, base_number, "
              "reply_number, forum_name, title, subject, sender, handle, date, date_iso, after_date, "
              "card_title, body, bytes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
              "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)"),
        keyword_(db, "INSERT INTO keywords(card_id, position, tag, value) VALUES (?1, ?2, ?3, ?4)"),
        text_(db,
              "INSERT INTO card_text(rowid, card_title, title, subject, handle, body) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6)") {}

  // Records the add and keeps its row id, which seen_before and store both rely on.
  void begin(const std::string& name) {
    add_.bind(1, name).bind(2, utc_now()).run();
    add_id_ = db_.last_insert_rowid();
  }

  // Looks only at cards of other adds, so two equal cards within one file are both stored.
  bool seen_before(const std::string& identity) {
    seen_.bind_blob(1, identity).bind(2, add_id_);
    bool seen = seen_.step();
    // Ends the lookup so that the statement can be bound again for the next card.
    seen_.reset();
    return seen;
  }

  void store(const RawCard& raw, const ParsedCard& card, const std::string& identity) {
    auto base_number = as_column(card_number(card.base)), reply_number = as_column(card_number(card.reply));
    card_.bind(1, add_id_).bind(2, static_cast<std::int64_t>(raw.line)).bind(3, kind_name(card.kind));
    card_.bind_blob(4, identity).bind(5, card.width).bind(6, card.forum).bind(7, card.base).bind(8, card.reply);
    // Bound even when there is no number: SQLite keeps bindings across a reset, so the previous
    // card's number could otherwise be stored again.
    if (base_number) card_.bind(9, *base_number); else card_.bind_null(9);
    if (reply_number) card_.bind(10, *reply_number); else card_.bind_null(10);
    card_.bind(11, card.forum_name).bind(12, card.title).bind(13, card.subject).bind(14, card.sender);
    card_.bind(15, card.handle).bind(16, card.date).bind(17, card.date_iso).bind(18, card.after_date);
    card_.bind(19, card.card_title).bind(20, std::string_view(card.body)).bind_blob(21, raw.bytes);
    card_.run();
    // Read before the keywords are inserted, since each insert changes the last row id.
    std::int64_t id = db_.last_insert_rowid();
    // The index is stored as the position, by which queries put the keywords back in order.
    for (size_t i = 0; i < card.keywords.size(); ++i) {
      keyword_.bind(1, id).bind(2, static_cast<std::int64_t>(i)).bind(3, card.keywords[i].tag);
      keyword_.bind(4, std::string_view(card.keywords[i].value)).run();
    }
    // The full-text row takes the card's id as its rowid, which is how select_cards gets from a
    // match to its card.
    text_.bind(1, id).bind(2, card.card_title).bind(3, card.title).bind(4, card.subject).bind(5, card.handle);
    text_.bind(6, std::string_view(card.body)).run();
  }

 private:
  Database& db_;
  Statement add_, seen_, card_, keyword_, text_;
  std::int64_t add_id_ = 0;
};

}  // namespace

FileOutcome add_card_file(Database& db, const std::string& name, InputStream& in, AddProgress& progress) {
  FileOutcome outcome;
  CardReader reader(in);
  RawCard raw;
  // The first card is read before the transaction begins, so a file that is empty, unreadable or
  // no card file never touches the database.
  CardRead r = reader.next(raw);
  if (r == CardRead::not_cards) return {FileEnd::not_cards, {}};
  if (r == CardRead::failed) return {FileEnd::unreadable, {}};
  if (r == CardRead::end) return outcome;  // an empty card file: nothing to add

  Transaction transaction(db);
  CardStore store(db);
  store.begin(name);
  for (; r != CardRead::end; r = reader.next(raw)) {
    // Returns without a commit and with empty counts, even if cards before this one were read
    // well.
    if (r == CardRead::failed) return {FileEnd::unreadable, {}};
    // A card that is too long or incomplete is counted and reported, and reading goes on with the
    // next.
    if (r == CardRead::too_long || !raw.complete) {
      ++outcome.counts.left_out;
      progress.broken_card(raw.line, r == CardRead::too_long);
      continue;
    }
    // Parsing and identity use only the first card_length bytes, while store keeps all of
    // raw.bytes.
    std::string_view card_bytes = std::string_view(raw.bytes).substr(0, raw.card_length);
    ParsedCard card = parse_card(card_bytes);
    std::string identity = card_identity(card, card_bytes);
    if (store.seen_before(identity)) {
      ++outcome.counts.already_there;
      progress.card(CardFate::already_there);
      continue;
    }
    store.store(raw, card, identity);
    ++outcome.counts.added;
    progress.card(CardFate::added);
  }
  // An add that stored nothing leaves no trace of itself.
  if (outcome.counts.added > 0) transaction.commit();
  return outcome;
}

}  // namespace cardbase
