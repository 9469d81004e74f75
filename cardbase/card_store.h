// Adding a card file to the archive: one transaction per file, so that a
// file is wholly in or not at all whatever stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "cardbase/sqlite.h"
#include "common/input_stream.h"

namespace cardbase {

enum class CardFate { added, already_there, left_out };

// What an add tells as it goes: the place that prints decides what to show.
class AddProgress {
 public:
  virtual ~AddProgress() = default;
  virtual void card(CardFate fate) = 0;
  // A card left out: no "#E" before the next card or the end, or too long
  // to hold; `line` is that of its "#S".
  virtual void broken_card(std::size_t line, bool too_long) = 0;
};

struct AddCounts {
  std::size_t added = 0;
  std::size_t already_there = 0;
  std::size_t left_out = 0;
};

enum class FileEnd {
  stored,     // every whole card is in (or was there already)
  not_cards,  // the file does not begin with "#S": nothing of it stored
  unreadable, // a read failed: nothing of it stored; the stream's error says why
};

struct FileOutcome {
  FileEnd end = FileEnd::stored;
  AddCounts counts;  // those of a file not stored count nothing
};

// Reads the card file from `in` (binary mode) and stores its cards, `name`
// (UTF-8) recorded as where they came from. A card counts as already there
// when an earlier add stored one of its identity (card_identity.h); the
// cards of this file are all stored, repeats included. Throws SqliteError,
// the transaction rolled back.
FileOutcome add_card_file(Database& db, const std::string& name, InputStream& in, AddProgress& progress);

}  // namespace cardbase
