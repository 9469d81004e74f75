// Card files for the tests of adds run side by side or killed part way,
// and the check that each file is wholly in the archive or not at all.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cardbase/sqlite.h"
#include "test_support.h"

namespace whole_files {

using cardbase::Database;
using cardbase::Statement;
using testing_support::TempDir;
using testing_support::write_file;

constexpr int kFiles = 4;
constexpr int kCardsPerFile = 2000;

// Message cards that no other file holds: each file its own forum.
inline std::string card_file(int file) {
  std::string cards;
  for (int i = 0; i < kCardsPerFile; ++i) {
    std::string n = std::to_string(i);
    cards += "#S\r\n#K" + n + "\x81\x97" "BAS\r\n#K0000\x81\x97RES\r\n#KF" + std::to_string(file) +
             "\x81\x97JUMP\r\n#K\x83\x82\x83" "f\x83\x80 " + n + "\x81\x97TITLE\r\n#KPXA01234\x81\x97ID\r\n"
             "#K1993/12/05\r\n#TF [" + n + "]\r\n\x96{\x95\xb6\x82\xc5\x82\xb7\x81" "B " + std::string(200, 'x') +
             "\r\n#E\r\n\r\n";
  }
  return cards;
}

struct Files {
  TempDir dir;
  std::vector<std::string> names;
  Files() {
    for (int f = 0; f < kFiles; ++f) {
      names.push_back(dir.file("f" + std::to_string(f) + ".card"));
      write_file(names.back(), card_file(f));
    }
  }
};

// The archive passes the integrity check, and each file's add holds all of
// its cards or is not there; returns how many files are in.
inline int check_whole_files(const std::string& archive) {
  Database db(archive, Database::Open::create);
  Statement integrity(db, "PRAGMA integrity_check");
  EXPECT_TRUE(integrity.step());
  EXPECT_EQ(integrity.text(0), "ok");
  integrity.reset();
  Statement tables(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'cards'");
  tables.step();
  if (tables.integer(0) == 0) return 0;  // killed before the archive was made
  tables.reset();
  Statement adds(db, "SELECT a.file, count(c.id), (SELECT count(*) FROM card_text WHERE rowid IN "
                     "(SELECT id FROM cards WHERE add_id = a.id)) FROM adds a LEFT JOIN cards c ON c.add_id = a.id "
                     "GROUP BY a.id");
  std::map<std::string, int> seen;
  while (adds.step()) {
    std::string file(adds.text(0));
    EXPECT_EQ(adds.integer(1), kCardsPerFile) << file;
    EXPECT_EQ(adds.integer(2), kCardsPerFile) << file << ": its text in the index";
    EXPECT_EQ(++seen[file], 1) << file << " added twice";
  }
  return static_cast<int>(seen.size());
}

}  // namespace whole_files
