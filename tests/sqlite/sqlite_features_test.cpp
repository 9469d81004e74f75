// What the archive needs of the SQLite and the JSON library it is built
// with, on each system: the win64 build compiles its own SQLite, and a
// missing feature there would show only as an archive that finds nothing.
#include <sqlite3.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

class Database {
public:
    Database() { EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void exec(const std::string& sql) {
        char* error = nullptr;
        int status = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(status, SQLITE_OK) << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    // The first column of every row of a query with one bound text.
    std::vector<std::string> column(const std::string& sql, const std::string& text) {
        sqlite3_stmt* statement = nullptr;
        std::vector<std::string> rows;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return rows;
        }
        sqlite3_bind_text(statement, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(SqliteFeatures, HeaderAndLibraryAreOneVersion) {
    EXPECT_EQ(sqlite3_libversion_number(), SQLITE_VERSION_NUMBER);
    EXPECT_STREQ(sqlite3_sourceid(), SQLITE_SOURCE_ID);
}

TEST(SqliteFeatures, TrigramFullTextSearchFindsJapaneseAndAscii) {
    Database db;
    db.exec("CREATE VIRTUAL TABLE cards USING fts5(title, body, tokenize='trigram')");
    db.exec("INSERT INTO cards VALUES ('映画の話', '昨日見た映画について'), ('旅行記', 'modem at 2400 bps')");
    const std::string match = "SELECT title FROM cards WHERE cards MATCH ?1";
    struct Case {
        std::string query;
        std::vector<std::string> titles;
    } cases[] = {
        {"\"見た映画\"", {"映画の話"}},
        {"\"映画の\"", {"映画の話"}},
        {"\"MODEM\"", {"旅行記"}},  // trigram folds ASCII case
        {"\"bps\" \"2400\"", {"旅行記"}},
        {"\"ない言葉\"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.column(match, c.query), c.titles) << c.query;
    // Shorter than a trigram: no match from the index, found with instr().
    EXPECT_EQ(db.column(match, "\"映画\""), std::vector<std::string>{});
    EXPECT_EQ(db.column("SELECT title FROM cards WHERE instr(body, ?1) > 0", "映画"),
              std::vector<std::string>{"映画の話"});
}

TEST(SqliteFeatures, JsonWritesUtf8AsItIs) {
    nlohmann::json card = {{"title", "映画の話"}, {"jump", "FBBS"}};
    EXPECT_EQ(card.dump(), R"({"jump":"FBBS","title":"映画の話"})");
}

}  // namespace
