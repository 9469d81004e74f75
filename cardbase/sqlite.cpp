#include "cardbase/sqlite.h"

#include <sqlite3.h>

#include <string>

namespace cardbase {

namespace {

// The wait between two tries for a lock: short at first, so that a second
// add goes on soon after the first commits, then no busier than this.
constexpr int kLongestWaitMs = 100;

// The archive is always the file of that name: one that SQLite would read
// as something else (an in-memory database, a URI with its options) would
// take the cards and keep none of them.
std::string file_name_for_sqlite(const std::string& path) {
  static const bool uri_names_off = [] { return sqlite3_config(SQLITE_CONFIG_URI, 0) == SQLITE_OK; }();
  if (path == ":memory:" || (!uri_names_off && path.starts_with("file:"))) return "./" + path;
  return path;
}

}  // namespace

Database::Database(const std::string& path, Open how) {
  int flags = SQLITE_OPEN_READWRITE | (how == Open::create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(file_name_for_sqlite(path).c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(rc & 0xff, text);
  }
  sqlite3_extended_result_codes(db_, 0);
}

Database::~Database() { sqlite3_close_v2(db_); }

void Database::fail(int code) const { throw SqliteError(code & 0xff, sqlite3_errmsg(db_)); }

void Database::exec(const char* sql) {
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) fail(rc);
}

int Database::on_busy(void* self, int count) {
  auto* db = static_cast<Database*>(self);
  if (!db->waited_) {
    db->waited_ = true;
    if (db->on_first_wait_) db->on_first_wait_();
  }
  int ms = count < 7 ? 1 << count : kLongestWaitMs;
  sqlite3_sleep(ms < kLongestWaitMs ? ms : kLongestWaitMs);
  return 1;  // try again, however long it takes
}

void Database::wait_when_busy(std::function<void()> on_first_wait) {
  on_first_wait_ = std::move(on_first_wait);
  sqlite3_busy_handler(db_, &Database::on_busy, this);
}

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

Statement::Statement(Database& db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) db_.fail(rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
  int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

Statement& Statement::bind(int index, const std::optional<std::string>& text) {
  return text ? bind(index, std::string_view(*text)) : bind_null(index);
}

Statement& Statement::bind(int index, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

Statement& Statement::bind_blob(int index, std::string_view bytes) {
  int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

Statement& Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) db_.fail(rc);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The error of a step stands on the connection only once it is reset.
  sqlite3_reset(stmt_);
  db_.fail(rc);
}

void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::run() {
  while (step()) {
  }
  reset();
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string_view Statement::text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

std::optional<std::string> Statement::optional_text(int column) const {
  if (is_null(column)) return std::nullopt;
  return std::string(text(column));
}

std::string_view Statement::blob(int column) const {
  const void* p = sqlite3_column_blob(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string_view();
}

Transaction::Transaction(Database& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  // A failed statement may have ended the transaction already: then there
  // is nothing to roll back.
  if (open_ && !sqlite3_get_autocommit(db_.handle())) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  open_ = false;
}

const char* sqlite_version() { return sqlite3_libversion(); }

bool SqliteError::busy() const { return code_ == SQLITE_BUSY; }

void pause_for_retry() { sqlite3_sleep(10); }

}  // namespace cardbase
