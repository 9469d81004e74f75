#include "logcard/lookup.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "common/files.h"
#include "common/input_stream.h"
#include "common/sysio.h"
#include "logcard/list_text.h"

namespace logcard {

namespace {

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Copies at most kFieldSize - 1 bytes without splitting a double-byte
// character: a pair that would not fit is dropped whole.
void copy_cut_at_character(char* dest, const char* src, size_t n) {
  size_t i = 0;
  while (i < n) {
    size_t width = is_lead_byte(static_cast<unsigned char>(src[i])) && i + 1 < n ? 2 : 1;
    if (i + width > kFieldSize - 1) break;
    i += width;
  }
  std::memcpy(dest, src, i);
  dest[i] = '\0';
}

// The file's bytes as they are; returns 0 or the errno of a failed read. The
// descriptor is closed.
int read_whole_file(int fd, std::string& bytes) {
  InputStream in(fd, StreamMode::binary);
  char block[InputStream::kBlockSize];
  while (size_t n = in.read_block(block, sizeof block)) {
    sys::check_allocation();
    bytes.append(block, n);
  }
  return in.failed() ? in.error() : 0;
}

const char* value_of(const LookupTable& table, const char* key) {
  int i = find_entry(table, key);
  return i < 0 ? nullptr : table.entries[static_cast<size_t>(i)].value;
}

}  // namespace

LookupEntry parse_lookup_line(const char* text) {
  size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') --length;  // only a newline goes
  // The key runs to the first space after its first non-space byte, so
  // spaces at the start of the line stay part of it.
  size_t key_end = 0;
  while (key_end < length && text[key_end] == ' ') ++key_end;
  while (key_end < length && text[key_end] != ' ') ++key_end;
  // The value follows the first run of spaces in the line.
  const char* space = static_cast<const char*>(std::memchr(text, ' ', length));
  size_t value_start = length;
  if (space) {
    value_start = static_cast<size_t>(space - text);
    while (value_start < length && text[value_start] == ' ') ++value_start;
  }
  LookupEntry entry;
  copy_cut_at_character(entry.key, text, key_end);
  copy_cut_at_character(entry.value, text + value_start, length - value_start);
  return entry;
}

LoadResult load_lookup_file(const char* path, LookupTable& table) {
  table = LookupTable{};
  int fd = open_for_reading(path);
  if (fd < 0) return {LoadStatus::cannot_open, errno};
  std::vector<LookupEntry> entries;
  LineBuffer line;
  try {
    std::string file_bytes;
    if (int error = read_whole_file(fd, file_bytes)) return {LoadStatus::read_failed, error};
    ListText list = list_text_of(file_bytes);
    if (list.no_shift_jis_form) return {LoadStatus::no_shift_jis_form, 0, list.line};
    // Its buffer is memory of the table's load too.
    InputStream in(list.utf8 ? std::string_view(list.converted) : std::string_view(file_bytes), StreamMode::text);
    while (in.read_line(line)) {
      sys::check_allocation();
      entries.push_back(parse_lookup_line(line.text));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LookupEntry& a, const LookupEntry& b) { return compare_keys(a, b) < 0; });
  } catch (const std::bad_alloc&) {
    table.count = -1;
    return {LoadStatus::out_of_memory, ENOMEM};
  }
  table.count = static_cast<int>(entries.size());
  table.entries = std::move(entries);
  return {LoadStatus::loaded, 0};
}

int compare_keys(const LookupEntry& a, const LookupEntry& b) { return std::strcmp(a.key, b.key); }

int find_entry(const LookupTable& table, const char* key) {
  // The first entry whose key sorts after the text; the one before it is the
  // last of any equal keys.
  int low = 0, high = table.count;
  while (low < high) {
    int middle = low + (high - low) / 2;
    if (std::strcmp(table.entries[static_cast<size_t>(middle)].key, key) <= 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low > 0 && std::strcmp(table.entries[static_cast<size_t>(low - 1)].key, key) == 0) return low - 1;
  return -1;
}

const char* lookup_handle(const LookupTable& handles, const char* sender_id) {
  return value_of(handles, sender_id);
}

const char* lookup_forum(const LookupTable& forums, const char* forum_code) {
  return value_of(forums, forum_code);
}

}  // namespace logcard
