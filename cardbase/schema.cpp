#include "cardbase/schema.h"

#include <string>

namespace cardbase {

namespace {

// Text columns hold UTF-8, NULL where the card lacks the field; `bytes` is
// the card as it stood in its file, with what followed its #E.
constexpr char kTables[] = R"sql(
CREATE TABLE adds(
  id INTEGER PRIMARY KEY,
  file TEXT NOT NULL,
  added_at TEXT NOT NULL
);
CREATE TABLE cards(
  id INTEGER PRIMARY KEY,
  add_id INTEGER NOT NULL REFERENCES adds(id),
  line INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('message', 'mail', 'title', 'other')),
  identity BLOB NOT NULL,
  width TEXT,
  forum TEXT,
  base TEXT,
  reply TEXT,
  base_number INTEGER,
  reply_number INTEGER,
  forum_name TEXT,
  title TEXT,
  subject TEXT,
  sender TEXT,
  handle TEXT,
  date TEXT,
  date_iso TEXT,
  after_date TEXT,
  card_title TEXT,
  body TEXT NOT NULL,
  bytes BLOB NOT NULL
);
CREATE INDEX cards_identity ON cards(identity, add_id);  -- covers the test for an earlier add
CREATE INDEX cards_thread ON cards(forum, base_number, reply_number);
CREATE INDEX cards_date ON cards(date_iso);
CREATE TABLE keywords(
  card_id INTEGER NOT NULL REFERENCES cards(id),
  position INTEGER NOT NULL,
  tag TEXT,
  value TEXT NOT NULL,
  PRIMARY KEY (card_id, position)
) WITHOUT ROWID;
CREATE VIRTUAL TABLE card_text USING fts5(
  card_title, title, subject, handle, body,
  content = 'cards', content_rowid = 'id', tokenize = 'trigram'
);
)sql";

int pragma_value(Database& db, const char* pragma) {
  Statement s(db, std::string("PRAGMA ") + pragma);
  return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

bool holds_tables(Database& db) {
  Statement s(db, "SELECT 1 FROM sqlite_schema LIMIT 1");
  return s.step();
}

ArchiveState check(Database& db) {
  ArchiveState state;
  state.version = pragma_value(db, "user_version");
  if (pragma_value(db, "application_id") != kApplicationId) {
    state.check = ArchiveCheck::not_an_archive;
  } else if (state.version > kSchemaVersion) {
    state.check = ArchiveCheck::newer;
  }
  return state;
}

}  // namespace

ArchiveState prepare_archive(Database& db, bool create) {
  ArchiveState state = check(db);
  if (state.check != ArchiveCheck::not_an_archive || !create) return state;
  // Tables that were not there a moment ago are those of an add that made
  // the archive meanwhile; any others, another program's: left as they are.
  if (holds_tables(db)) return check(db);
  // Large pages keep the write-ahead log's index, which grows with every
  // page of a file's one transaction, small whatever the file's size (bench:
  // the peak memory of cardbase add).
  db.exec("PRAGMA page_size = 65536");
  // Readers then never block the writer, nor it them; the mode stays with
  // the file, set before its first write so that no second writer finds it
  // in the other mode.
  db.exec("PRAGMA journal_mode = WAL");
  // Under the write lock, since another add may be making the same archive
  // at this moment: the first to get the lock makes it.
  Transaction t(db);
  if (holds_tables(db)) return check(db);
  db.exec(kTables);
  db.exec(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
  db.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  t.commit();
  return check(db);
}

}  // namespace cardbase
