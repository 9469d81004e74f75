// The lookup file loader and its searches over arbitrary file bytes. Each line
// (as the byte-wise reference reader gives it, up to its first NUL byte, its
// line feed removed) must give one entry: the key from the line's start to the
// first space after its first non-space byte, the value after the line's first
// run of spaces, each cut to 79 bytes without splitting a double-byte
// character. The table must hold those entries ordered by compare_keys, equal
// keys in file order; find_entry must find every key with the value of the
// last line that has it, and find nothing for keys that are not there. A list
// in UTF-8 (list_text.h) must give the entries of its Shift JIS text, or be
// refused at the line that Shift JIS cannot write.
//
// Input: the whole input is the lookup file.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "logcard/list_text.h"
#include "logcard/lookup.h"
#include "reference_lines.h"

using namespace logcard;

namespace {

struct RefEntry {
  std::string key, value;
};

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The longest run of whole characters of at most 79 bytes; a lead byte that
// ends the text counts as a character of its own.
std::string cut_field(const std::string& text) {
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + (is_lead(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1);
    if (next > 79) break;
    end = next;
  }
  return text.substr(0, end);
}

RefEntry reference_entry(const std::string& line) {
  std::string text = line.substr(0, std::strlen(line.c_str()));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  size_t key_start = text.find_first_not_of(' ');
  size_t key_end = key_start == std::string::npos ? text.size() : text.find(' ', key_start);
  if (key_end == std::string::npos) key_end = text.size();
  size_t space = text.find(' ');
  size_t value_start = space == std::string::npos ? text.size() : text.find_first_not_of(' ', space);
  if (value_start == std::string::npos) value_start = text.size();
  return {cut_field(text.substr(0, key_end)), cut_field(text.substr(value_start))};
}

// Keys near the present ones that are present only by chance.
std::vector<std::string> probe_keys(const std::vector<RefEntry>& entries) {
  std::vector<std::string> probes = {"", " ", "\x81", "\xff", "zzzz"};
  for (const RefEntry& e : entries) {
    probes.push_back(e.key + "a");
    probes.push_back(e.value);
    if (!e.key.empty()) {
      probes.push_back(e.key.substr(0, e.key.size() - 1));
      std::string bumped = e.key;
      ++bumped.back();
      if (bumped.back() != '\0') probes.push_back(bumped);
    }
  }
  return probes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  const std::string path = scratch_file("list.txt");
  write_file(path, file);
  LookupTable table;
  LoadResult result = load_lookup_file(path.c_str(), table);
  // A list saved in UTF-8 is read as its Shift JIS text, or not at all.
  const ListText list = list_text_of(file);
  if (list.no_shift_jis_form) {
    FUZZ_CHECK(result.status == LoadStatus::no_shift_jis_form && result.line == list.line);
    FUZZ_CHECK(table.count == 0);
    return 0;
  }
  FUZZ_CHECK(result.status == LoadStatus::loaded);
  if (list.utf8) file = list.converted;

  std::vector<RefEntry> entries;
  std::map<std::string, std::string> last_value;
  for (const std::string& line : reference_text_lines(file)) {
    entries.push_back(reference_entry(line));
    last_value[entries.back().key] = entries.back().value;
  }
  FUZZ_CHECK(table.count == static_cast<int>(entries.size()));
  FUZZ_CHECK(table.entries.size() == entries.size());

  // std::string orders by unsigned bytes, as compare_keys does.
  std::stable_sort(entries.begin(), entries.end(), [](const RefEntry& a, const RefEntry& b) { return a.key < b.key; });
  for (size_t i = 0; i < entries.size(); ++i) {
    const LookupEntry& got = table.entries[i];
    FUZZ_CHECK(strnlen(got.key, kFieldSize) < kFieldSize && strnlen(got.value, kFieldSize) < kFieldSize);
    FUZZ_CHECK(entries[i].key == got.key && entries[i].value == got.value);
    if (i > 0) FUZZ_CHECK(compare_keys(table.entries[i - 1], got) <= 0);
  }

  for (const auto& [key, value] : last_value) {
    int i = find_entry(table, key.c_str());
    FUZZ_CHECK(i >= 0 && i < table.count);
    FUZZ_CHECK(key == table.entries[static_cast<size_t>(i)].key);
    FUZZ_CHECK(value == table.entries[static_cast<size_t>(i)].value);
    const char* handle = lookup_handle(table, key.c_str());
    FUZZ_CHECK(handle && value == handle);
    FUZZ_CHECK(lookup_forum(table, key.c_str()) == handle);
  }
  for (const std::string& key : probe_keys(entries)) {
    bool present = last_value.count(key.substr(0, std::strlen(key.c_str()))) != 0;
    FUZZ_CHECK((find_entry(table, key.c_str()) >= 0) == present);
  }
  unlink(path.c_str());
  return 0;
}
