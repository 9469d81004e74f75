#include "logcard/note_headers.h"

#include <cstdint>
#include <cstring>

#include "common/decimal.h"
#include "logcard/line_words.h"
#include "logcard/value_end.h"

namespace logcard {

namespace {

// A title is taken from the first 50 bytes of its line less the last one.
constexpr size_t kTitleWindow = 50;

// Where the title of a "Title: ..." or "Subject: ..." line stands: after the
// first run of spaces within its window; empty without a space.
Word title_in(const char* line) {
  size_t n = strnlen(line, kTitleWindow);
  const char* end = line + (n > 0 ? n - 1 : 0);
  const char* p = static_cast<const char*>(std::memchr(line, ' ', static_cast<size_t>(end - line)));
  if (!p) return {line, line};
  while (p < end && *p == ' ') ++p;
  return {p, end};
}

}  // namespace

void take_title(const char* line, bool tab_removal, char (&dest)[kTitleSize]) {
  static_assert(kTitleWindow < kTitleSize, "a window's title always fits the field");
  Word title = title_in(line);
  if (const void* lf = std::memchr(title.begin, '\n', static_cast<size_t>(title.end - title.begin))) {
    title.end = static_cast<const char*>(lf);
  }
  size_t n = 0;
  if (tab_removal) {
    for (const char* p = title.begin; p < title.end; ++p) {
      if (*p != '\t') dest[n++] = *p;
    }
  } else {
    n = static_cast<size_t>(title.end - title.begin);
    std::memcpy(dest, title.begin, n);
  }
  while (n > 0 && dest[n - 1] == '\r') --n;
  dest[n] = '\0';
}

// The words as next_token cuts a copy of the line without its last byte
// (the first at spaces, the second at spaces and colons, the third at
// spaces, each taking the byte that ended it), found in place.
int parse_note_line(const char* line, int16_t& reply) {
  size_t n = strnlen(line, kLineMax + 1);
  const char* p = line;
  const char* const end = line + (n > 0 ? n - 1 : 0);
  auto word = [&p, end](const DelimiterSet& delimiters) -> Word {
    while (p < end && delimiters.skips(*p)) ++p;
    if (p == end) return {};
    Word found{p, p};
    while (p < end && !delimiters.skips(*p)) ++p;
    found.end = p;
    if (p < end) ++p;
    return found;
  };
  reply = 0;
  if (!word(kSpace).begin) return kReplyNote;
  Word kind = word(kSpaceColon);
  if (!kind.begin) return kReplyNote;
  if (kind.end - kind.begin == 8 && std::memcmp(kind.begin, "BASENOTE", 8) == 0) return kBaseNote;
  Word number = word(kSpace);
  if (number.begin) reply = to_int16(number.begin, number.end);
  return kReplyNote;
}

void format_date(MessageState& msg) {
  // The dates of real logs: a four-digit year, months and days of two
  // digits at most, written digit by digit without the general conversion.
  int year = msg.year + 1900;
  if (year >= 1000 && year <= 9999 && msg.month >= 0 && msg.month <= 99 && msg.day >= 0 && msg.day <= 99) {
    auto two_digits = [](char* p, unsigned v) { std::memcpy(p, kDigitPairs + 2 * v, 2); };
    char* d = msg.date;
    two_digits(d, static_cast<unsigned>(year) / 100);
    two_digits(d + 2, static_cast<unsigned>(year) % 100);
    d[4] = '/';
    two_digits(d + 5, static_cast<unsigned>(msg.month));
    d[7] = '/';
    two_digits(d + 8, static_cast<unsigned>(msg.day));
    d[10] = '\0';
    return;
  }
  char* p = format_decimal(msg.date, year, 4, ' ');
  *p++ = '/';
  p = format_decimal(p, msg.month, 2, '0');
  *p++ = '/';
  p = format_decimal(p, msg.day, 2, '0');
  *p = '\0';
}

namespace {

// Copies what a value keeps of a word: at most size - 1 bytes, cut at its
// first LF, less the CR bytes that end it (see value_end.h). The line read
// hands out a line with an LF only as its last byte, which the parser drops:
// `has_lf` tells when the text holds one all the same, and only then is each
// byte looked at.
void copy_value(char* dest, size_t size, Word word, bool has_lf) {
  size_t n = static_cast<size_t>(word.end - word.begin);
  if (n > size - 1) n = size - 1;
  size_t kept = 0;
  if (has_lf) {
    for (; kept < n && word.begin[kept] != '\n'; ++kept) dest[kept] = word.begin[kept];
  } else if (n != 0) {
    std::memcpy(dest, word.begin, n);
    kept = n;
  }
  while (kept > 0 && dest[kept - 1] == '\r') --kept;
  dest[kept] = '\0';
}

}  // namespace

// The line is split with one delimiter set throughout, so its words are just
// the runs of other bytes in the text that a LineCopy without the last byte
// would hold: found in place from the delimiters' bits, 16 bytes at a time.
void parse_id_date_line(const char* line, MessageState& msg, bool year_first_dates, const LookupTable* handles) {
  constexpr int kWords = 11;  // the handle is the eleventh word
  size_t n = strnlen(line, kLineMax + 1);
  size_t length = n > 0 ? n - 1 : 0;
  constexpr int kFirst = 4;  // the words before the date's count only
  DelimiterBits delimiters(line, length);
  const char* edge[2 * (kWords - kFirst) + DelimiterBits::kEdgeSlack];  // see DelimiterBits::words
  int count = delimiters.words(line, edge, kFirst, kWords);
  auto word = [&edge, count](int i) { return i < count ? Word{edge[2 * (i - kFirst)], edge[2 * (i - kFirst) + 1]} : Word{}; };
  auto number = [&edge, count](int i) -> int16_t {
    if (i >= count) return 0;
    const char* b = edge[2 * (i - kFirst)];
    const char* e = edge[2 * (i - kFirst) + 1];
    // The two digits of a date's part, as the conversion takes them.
    auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
    if (e - b == 2 && digit(b[0]) && digit(b[1])) return static_cast<int16_t>((b[0] - '0') * 10 + (b[1] - '0'));
    return to_int16(b, e);
  };
  if (year_first_dates) {
    msg.year = number(4), msg.month = number(5), msg.day = number(6);
  } else {
    msg.month = number(5), msg.day = number(6), msg.year = number(7);
  }
  format_date(msg);
  copy_value(msg.sender_id, kFieldSize, word(9), delimiters.has_lf);
  if (count > 10) {
    copy_value(msg.handle, kFieldSize, word(10), delimiters.has_lf);
  } else if (handles) {
    copy_field(msg.handle, kFieldSize, or_empty(lookup_handle(*handles, msg.sender_id)));
    end_value_at_line_end(msg.handle);
  } else {
    msg.handle[0] = '\0';
  }
}

}  // namespace logcard
