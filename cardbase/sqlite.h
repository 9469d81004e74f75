// The little of SQLite's C API that cardbase uses, each handle owned by an
// object that frees it. A failure throws SqliteError with SQLite's own text;
// the commands catch it and report it as their outcome.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace cardbase {

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int code() const { return code_; }  // the primary result code (SQLITE_FULL, ...)
  bool busy() const;                  // SQLITE_BUSY: another connection holds a lock

 private:
  int code_;
};

class Database {
 public:
  enum class Open { existing, create };
  Database(const std::string& path, Open how);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs statements that return no rows.
  void exec(const char* sql);
  // From now on a lock held by another connection is waited for without a
  // limit; `on_first_wait` is called once, when the first wait begins.
  void wait_when_busy(std::function<void()> on_first_wait);
  std::int64_t last_insert_rowid() const;
  sqlite3* handle() const { return db_; }
  [[noreturn]] void fail(int code) const;

 private:
  static int on_busy(void* self, int count);
  sqlite3* db_ = nullptr;
  std::function<void()> on_first_wait_;
  bool waited_ = false;
};

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters count from 1. A text is copied by SQLite, so it may go at once.
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  Statement& bind(int index, const std::optional<std::string>& text);  // NULL when empty
  Statement& bind(int index, std::int64_t value);
  Statement& bind_blob(int index, std::string_view bytes);
  Statement& bind_null(int index);

  // True while there is a row to read.
  bool step();
  // Makes the statement ready to run again; the bindings stay.
  void reset();
  // Runs it to its end, then resets it.
  void run();

  // Columns count from 0; a view stays valid until the next step or reset.
  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  std::string_view text(int column) const;
  std::optional<std::string> optional_text(int column) const;
  std::string_view blob(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A write transaction: BEGIN IMMEDIATE takes the write lock at once (waiting
// for it through the busy handler), so that it never fails part way through
// for a lock another writer took after its first read. Rolled back unless
// committed.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

// The library's version, as "3.40.1".
const char* sqlite_version();

// Waits a little, for a try again after a busy failure.
void pause_for_retry();

}  // namespace cardbase
