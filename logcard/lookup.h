// The handle list and the forum list: small text files of "key value" lines,
// loaded once into tables sorted by key and searched by binary search.
#pragma once

#include <cstddef>
#include <vector>

namespace logcard {

// Key and value fields hold at most 79 bytes and their terminator.
inline constexpr size_t kFieldSize = 80;

struct LookupEntry {
  char key[kFieldSize] = {};
  char value[kFieldSize] = {};
};

struct LookupTable {
  std::vector<LookupEntry> entries;  // in compare_keys order; equal keys in file order
  int count = 0;                     // -1 after a load that ran out of memory
};

enum class LoadStatus { loaded, out_of_memory, cannot_open, read_failed, no_shift_jis_form };

struct LoadResult {
  LoadStatus status;
  int error;        // errno of a failed open or read
  size_t line = 0;  // no_shift_jis_form: the line of the UTF-8 list that cannot be converted
};

// Reads the file into `table`; a UTF-8 list (see list_text.h) is read as
// its Shift JIS text. A table whose load ran out of memory is left
// empty with count -1, which every lookup treats as empty.
LoadResult load_lookup_file(const char* path, LookupTable& table);

// One line of a lookup file, newline removed, taken apart into an entry.
LookupEntry parse_lookup_line(const char* text);

// Byte by byte, each byte unsigned; a key that begins the other sorts first.
int compare_keys(const LookupEntry& a, const LookupEntry& b);

// Index of the entry with exactly this key, or -1. Of equal keys the one that
// stood last in the file wins, so that a corrected line appended to a list counts.
int find_entry(const LookupTable& table, const char* key);

// The value stored for the key, or nullptr when there is none.
const char* lookup_handle(const LookupTable& handles, const char* sender_id);
const char* lookup_forum(const LookupTable& forums, const char* forum_code);

}  // namespace logcard
