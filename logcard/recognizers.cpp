#include "logcard/recognizers.h"

#include <cstring>
#include <string_view>

#include "common/decimal.h"
#include "common/forum_code.h"
#include "common/line.h"
#include "common/next_token.h"
#include "logcard/messages.h"

namespace logcard {

namespace {

// The first two bytes are compared before the call: most lines differ there
// (the two screen-clear leads of a note header differ in the third).
bool begins_with(const char* line, const char* prefix) {
  if (prefix[0] == '\0') return true;
  if (line[0] != prefix[0]) return false;
  if (prefix[1] == '\0') return true;
  if (line[1] != prefix[1] || (prefix[2] != '\0' && line[2] != prefix[2])) return false;
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

bool equals(const char* line, const char* whole) {
  return line[0] == whole[0] && std::strcmp(line, whole) == 0;
}

// The forum code of the last word, cut to a field first, ended by an LF too
// and less the CR bytes before its end (see value_end.h).
void take_forum_code(const char* word, size_t length, char (&forum_code)[kFieldSize]) {
  std::string_view code = forum_code_in(word, length < kFieldSize - 1 ? length : kFieldSize - 1, true);
  size_t end = code.size();
  while (end > 0 && code[end - 1] == '\r') --end;
  std::memcpy(forum_code, code.data(), end);
  forum_code[end] = '\0';
}

// The words of a note header, split at spaces as next_token splits a copy of
// the line's first 256 bytes: the base-note number is the second word, the
// forum code comes from the last one (the second word when there are only
// two, nothing with fewer). Found directly rather than by splitting the
// whole line, which every header would pay for. The line end is not removed
// first: it belongs to the last word. The first `known` bytes, those of the
// lead that made the line a header, are known to begin the first word.
void take_note_words(const char* line, size_t known, int16_t& base_note, char (&forum_code)[kFieldSize]) {
  const char* stop = line + strnlen(line, kLineMax + 1);
  auto skip_spaces = [stop](const char* p) {
    while (p < stop && *p == ' ') ++p;
    return p;
  };
  auto skip_word = [stop](const char* p) {
    while (p < stop && *p != ' ') ++p;
    return p;
  };
  const char* second = skip_spaces(skip_word(known > 0 ? line + known : skip_spaces(line)));
  if (second == stop) {
    base_note = 0;
    forum_code[0] = '\0';
    return;
  }
  base_note = to_int16(second, skip_word(second));
  const char* end = stop;
  while (end[-1] == ' ') --end;  // the second word stops this
  const char* last = end;
  while (last > second && last[-1] != ' ') --last;
  take_forum_code(last, static_cast<size_t>(end - last), forum_code);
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

// A line that begins with NUL is empty to the recognizers; it is sent to the
// line read all the same.
constexpr std::string_view kNul{"\0", 1};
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

const LineStarts& header_line_leads() {
  static const LineStarts leads{kNul, kClearedNote, kHomedNote, kNotePrefix, kSenderPrefix, kLabelledMailPrefix};
  return leads;
}

HeaderKind classify_header(const char* line, int16_t& base_note, char (&forum_code)[kFieldSize]) {
  // Each lead's bytes up to its first space (none but in "Note ") begin the first word.
  static_assert(std::string_view(kClearedNote).find(' ') == std::string_view::npos &&
                std::string_view(kHomedNote).find(' ') == std::string_view::npos &&
                std::string_view(kNotePrefix).find(' ') == sizeof kNotePrefix - 2);
  size_t known = begins_with(line, kClearedNote) ? sizeof kClearedNote - 1
                 : begins_with(line, kHomedNote) ? sizeof kHomedNote - 1
                 : begins_with(line, kNotePrefix) ? sizeof kNotePrefix - 2
                                                  : 0;
  if (known != 0) {
    take_note_words(line, known, base_note, forum_code);
    return HeaderKind::note;
  }
  if (begins_with(line, kSenderPrefix)) return HeaderKind::sender_mail;
  if (begins_with(line, kLabelledMailPrefix)) return HeaderKind::labelled_mail;
  return HeaderKind::none;
}

BodyLine classify_body_line(const char* line, const LookupTable* forums) {
  if (line[0] == '#') return BodyLine::text;
  if (line[0] == '<') {
    // With a forum list a prompt names a listed forum; without one any
    // "<...>" line is a prompt.
    if (forums ? is_forum_prompt(line, *forums) : is_bracketed(line)) return BodyLine::end;
  }
  if (equals(line, kEscapeEnd)) return BodyLine::end;
  for (const char* prefix : kEndPrefixes) {
    if (begins_with(line, prefix)) return BodyLine::end;
  }
  if (begins_with(line, kNotePrefix)) return BodyLine::next_note;
  for (const char* prefix : kPromptPrefixes) {
    if (begins_with(line, prefix)) return BodyLine::end;
  }
  for (const char* whole : kPromptLines) {
    if (equals(line, whole)) return BodyLine::end;
  }
  return begins_with(line, kReceivePrompt) ? BodyLine::end : BodyLine::text;
}

const LineStarts& body_line_leads() {
  static const LineStarts leads = [] {
    LineStarts starts{kNul, "#", "<", kPagerPrefix, kReceivePrompt, kEscapeEnd, kNotePrefix};
    for (const char* prefix : kEndPrefixes) starts.add(prefix);
    for (const char* prefix : kPromptPrefixes) starts.add(prefix);
    for (const char* whole : kPromptLines) starts.add(whole);
    return starts;
  }();
  return leads;
}

int is_pager_line(const char* line) {
  if (!begins_with(line, kPagerPrefix)) return 0;
  // Only the line's own text is looked at: "%)-" after two digits or one.
  size_t n = strnlen(line, 11);
  if (n >= 11 && std::memcmp(line + 8, "%)-", 3) == 0) return 1;
  if (n >= 10 && std::memcmp(line + 7, "%)-", 3) == 0) return 1;
  return 0;
}

}  // namespace logcard
