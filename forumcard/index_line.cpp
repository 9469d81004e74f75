#include "forumcard/index_line.h"

#include <cstring>
#include <string_view>

#include "common/next_token.h"

namespace forumcard {

namespace {

constexpr char kIndexMark[] = "[ INDEX ]";
constexpr size_t kIndexMarkLength = sizeof kIndexMark - 1;
// An index page may begin by clearing the screen; then the line starts with
// the cursor-home and clear sequences, and only this much of it is compared.
constexpr char kClearedIndexMark[] = "\x1b[;H\x1b[2J[ INDE";
constexpr size_t kClearedIndexMarkLength = sizeof kClearedIndexMark - 1;

bool is_index_line(const char* text) {
  return std::strncmp(text, kIndexMark, kIndexMarkLength) == 0 ||
         std::strncmp(text, kClearedIndexMark, kClearedIndexMarkLength) == 0;
}

// The title is what follows the first run of "]"; without any "]" it is empty.
const char* title_of(const char* text) {
  const char* p = std::strchr(text, ']');
  if (!p) return "";
  while (*p == ']') ++p;
  return p;
}

// The forum code starts after the title's last "(" (from its second byte when
// there is none) and ends where the tokenizer cuts at "(" or ")"; a run of
// ")" right at its start stays in the code, so a title ending in "()" gives ")".
void cut_forum_code(const char* title, char* code) {
  size_t length = std::strlen(title);
  if (length < 2) {
    code[0] = '\0';
    return;
  }
  char work[kLineMax + 2];
  std::memcpy(work, title, length + 1);
  char* start = work + length;
  while (start > work && *start != '(') --start;
  ++start;
  TokenCursor cursor(start);
  next_token(cursor, "()");
  std::strcpy(code, start);
}

}  // namespace

const LineStarts& index_line_leads() {
  static const LineStarts leads{std::string_view("\0", 1), kIndexMark, kClearedIndexMark};
  return leads;
}

bool cut_index_line(const char* text, IndexCut& cut) {
  if (!is_index_line(text)) return false;
  char work[kLineMax + 2];
  size_t length = strnlen(text, kLineMax);
  std::memcpy(work, text, length);
  // Only a line feed goes: a last line without one, or a piece of a longer
  // line, keeps every byte.
  if (length > 0 && work[length - 1] == '\n') --length;
  work[length] = '\0';
  std::strcpy(cut.title, title_of(work));
  cut_forum_code(cut.title, cut.forum_code);
  return true;
}

}  // namespace forumcard
