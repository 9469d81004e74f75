// The archive's tables, in one place, and the check that a file is an
// archive this program can read.
#pragma once

#include <string>

#include "cardbase/sqlite.h"

namespace cardbase {

// user_version of the archives this program writes. A change of the tables
// raises it, and this program then brings an older archive up to it.
inline constexpr int kSchemaVersion = 1;
// application_id: what tells an archive from any other SQLite file.
inline constexpr int kApplicationId = 0x43415244;  // "CARD"

enum class ArchiveCheck {
  ready,
  not_an_archive,  // an SQLite file of something else, or a new file for a reading command
  newer,           // written by a later version of this program
};

struct ArchiveState {
  ArchiveCheck check = ArchiveCheck::ready;
  int version = 0;  // the archive's user_version
};

// Checks the open database and, for `add` (`create`), gives a new, empty
// file the tables, in WAL mode. Throws SqliteError (a file that is no
// database: SQLITE_NOTADB). While another add makes the same archive, a
// step may fail as busy without the busy handler's wait: then the caller
// tries again.
ArchiveState prepare_archive(Database& db, bool create);

}  // namespace cardbase
