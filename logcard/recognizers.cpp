#include "recognizers.h"

#include <cstring>
#include <string>

#include "line.h"
#include "messages.h"
#include "next_token.h"
#include "decimal.h"

namespace {

bool begins_with(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

void copy_at_most(char* dest, size_t size, const char* src) {
  size_t n = strnlen(src, size - 1);
  std::memcpy(dest, src, n);
  dest[n] = '\0';
}

// The forum code is the last word's text after its first byte, the opening
// parenthesis; a run of ")" at its start stays, and the next ")" ends it.
void cut_forum_code(char (&code)[kFieldSize]) {
  size_t n = std::strlen(code);
  if (n > 0) std::memmove(code, code + 1, n);
  char* p = code;
  while (*p == ')') ++p;
  if (char* close = std::strchr(p, ')')) *close = '\0';
}

// In the forum list's tables the code of a "<code>" prompt is looked up with
// at most this many bytes.
constexpr size_t kPromptCodeMax = 20;

bool is_forum_prompt(const char* line, const LookupTable& forums) {
  char key[kPromptCodeMax + 1];
  size_t n = 0;
  for (const char* p = line + 1; *p != '\0' && *p != '>' && n < kPromptCodeMax; ++p) key[n++] = *p;
  key[n] = '\0';
  return find_entry(forums, key) >= 0;
}

// "<...>" and its line end: the byte before the last one is ">".
bool is_bracketed(const char* line) {
  size_t n = std::strlen(line);
  return n >= 2 && line[n - 2] == '>';
}

constexpr char kClearedNote[] = "\x1b[m\x1b[;H\x1b[2JNote";
constexpr char kHomedNote[] = "\x1b[;H\x1b[2JNote";
constexpr char kSenderPrefix[] = "Sender";
constexpr char kPagerPrefix[] = "-more(";
constexpr char kEscapeEnd[] = "\x1b[m\n";
constexpr char kNotePrefix[] = "Note ";
const char* const kEndPrefixes[] = {
    "OPEN>", "-- SCAN COMPLETED --", "new -n", "Number :",
};
const char* const kPromptPrefixes[] = {"[R D Q I <CR> ?]", "[r d q i <CR> ?]"};
const char* const kPromptLines[] = {
    "<r>eply <d>elete <q>uit <i>ndex <CR>next <?>help\n",
    "<s>ave <r>eply <d>elete <q>uit <i>ndex <CR>next <?>help\n",
    "<s>ave <d>elete <r>eply <q>uit <i>ndex <CR>next <?>help\n",
};

}  // namespace

const ByteSet& header_line_stops() {
  static const ByteSet stops = [] {
    std::string first{'\0', kClearedNote[0], kHomedNote[0], kNotePrefix[0], kSenderPrefix[0],
                      kHasshinninPrefix[0]};
    return ByteSet(first);
  }();
  return stops;
}

int classify_header(const char* line, int16_t& base_note, char (&forum_code)[kFieldSize]) {
  int kind = kNoHeader;
  if (begins_with(line, kClearedNote)) {
    kind = kNoteCleared;
  } else if (begins_with(line, kHomedNote)) {
    kind = kNoteHomed;
  } else if (begins_with(line, kNotePrefix)) {
    kind = kNotePlain;
  } else if (begins_with(line, kSenderPrefix)) {
    return kSenderMail;
  } else if (begins_with(line, kHasshinninPrefix)) {
    return kHasshinninMail;
  } else {
    return kNoHeader;
  }
  char copy[kLineMax + 2];
  copy_at_most(copy, sizeof copy, line);
  TokenCursor cursor(copy);
  next_token(cursor, " ");
  const char* number = next_token(cursor, " ");
  base_note = to_int16(number);
  // The line end is not removed first: it belongs to the last word.
  copy_at_most(forum_code, kFieldSize, or_empty(number));
  while (const char* word = next_token(cursor, " ")) copy_at_most(forum_code, kFieldSize, word);
  cut_forum_code(forum_code);
  return kind;
}

int is_message_end(char* line, const LookupTable* forums, bool& pending_header) {
  if (line[0] == '#') {
    line[0] = ':';
    return 0;
  }
  if (line[0] == '<') {
    // With a forum list a prompt names a listed forum; without one any
    // "<...>" line is a prompt.
    if (forums ? is_forum_prompt(line, *forums) : is_bracketed(line)) return 1;
  }
  if (std::strcmp(line, kEscapeEnd) == 0) return 1;
  for (const char* prefix : kEndPrefixes) {
    if (begins_with(line, prefix)) return 1;
  }
  if (begins_with(line, kNotePrefix)) {
    pending_header = true;
    return 1;
  }
  for (const char* prefix : kPromptPrefixes) {
    if (begins_with(line, prefix)) return 1;
  }
  for (const char* whole : kPromptLines) {
    if (std::strcmp(line, whole) == 0) return 1;
  }
  return begins_with(line, kReceivePrompt) ? 1 : 0;
}

const ByteSet& body_line_stops() {
  static const ByteSet stops = [] {
    std::string first{'#', '<', '\0', kPagerPrefix[0], kReceivePrompt[0]};
    for (const char* prefix : kEndPrefixes) first += prefix[0];
    for (const char* prefix : kPromptPrefixes) first += prefix[0];
    for (const char* whole : kPromptLines) first += whole[0];
    first += kEscapeEnd[0];
    first += kNotePrefix[0];
    return ByteSet(first);
  }();
  return stops;
}

int is_pager_line(const char* line) {
  if (!begins_with(line, kPagerPrefix)) return 0;
  // Only the line's own text is looked at: "%)-" after two digits or one.
  size_t n = strnlen(line, 11);
  if (n >= 11 && std::memcmp(line + 8, "%)-", 3) == 0) return 1;
  if (n >= 10 && std::memcmp(line + 7, "%)-", 3) == 0) return 1;
  return 0;
}
