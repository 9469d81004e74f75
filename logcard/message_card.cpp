#include "logcard/message_card.h"

#include <cstdint>
#include <cstring>

#include "cardfile/card_writer.h"
#include "common/decimal.h"
#include "common/simd/byte_masks.h"
#include "logcard/body.h"
#include "logcard/header_fields.h"
#include "logcard/mail_card.h"
#include "logcard/messages.h"
#include "logcard/recognizers.h"
#include "logcard/value_end.h"

namespace logcard {

namespace {

// A title is taken from the first 50 bytes of its line less the last one.
constexpr size_t kTitleWindow = 50;

// A word of a line, found in place.
struct Word {
  const char* begin = nullptr;
  const char* end = nullptr;
};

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

// The title as the card has it, in one pass over its bytes: TAB bytes gone
// under /D, then cut at an LF less the CR bytes before it (see value_end.h).
// A window's title always fits the field.
void take_title(const LogcardRun& run, const char* line, char (&dest)[kTitleSize]) {
  static_assert(kTitleWindow < kTitleSize);
  Word title = title_in(line);
  if (const void* lf = std::memchr(title.begin, '\n', static_cast<size_t>(title.end - title.begin))) {
    title.end = static_cast<const char*>(lf);
  }
  size_t n = 0;
  if (run.options.tab_removal) {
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

// Reads the header lines after a note header and takes the message apart.
// Returns the note kind, or 0 when a read failed.
int read_note_headers(LogcardRun& run) {
  MessageState& msg = run.msg;
  LineBuffer* header = msg.header;

  if (!read_header_line(run, header[0])) return 0;
  int note_kind = parse_note_line(header[0].text, msg.reply);

  if (!read_header_line(run, header[1])) return 0;
  take_title(run, header[1].text, msg.title);

  // Without its own line, the subject is the title as taken.
  if (note_kind == kReplyNote && !run.options.subjectless) {
    if (!read_header_line(run, header[2])) return 0;
    if (std::strncmp(header[2].text, "Subject", 7) == 0) {
      take_title(run, header[2].text, msg.subject);
      msg.no_subject = false;
    } else {
      msg.no_subject = true;
      std::memcpy(msg.subject, msg.title, kTitleSize);
    }
  } else {
    std::memcpy(msg.subject, msg.title, kTitleSize);
  }

  // Without a subject line the third line already is the ID/date line.
  if (msg.no_subject) {
    header[3] = header[2];
  } else if (!read_header_line(run, header[3])) {
    return 0;
  }
  parse_id_date_line(header[3].text, msg, run.options.year_first_dates, run.handles());
  return note_kind;
}

}  // namespace

namespace {

// An unlisted forum still gets its line, with an empty name.
void add_forum_name_line(CardText& text, const char* listed_name) {
  char name[kFieldSize];
  copy_field(name, kFieldSize, or_empty(listed_name));
  end_value_at_line_end(name);
  add_keyword_line(text, name, kForumNameKey);
}

// A header line copied into the card as write_line copies it, into the
// card's head; `open` tells whether the card's last line lacks its LF.
void add_header_line(CardText& text, const LineBuffer& line, bool& open) {
  if (line.length == 0) return;
  text.add_piece(line.text, line.length);
  open = line.text[line.length - 1] != '\n';
}

// The card's head and the header lines go out as one text.
void write_note_card(LogcardRun& run, bool base_note) {
  const MessageState& msg = run.msg;
  const LogcardOptions& o = run.options;
  OutputStream& out = run.out;
  bool open = run.card_line_open;
  {
    CardText text(out);
    open_card(text, o.card);
    // The numbers as "%04d", each written once and copied where it goes.
    char base_digits[16], reply_digits[16];
    size_t base_length = static_cast<size_t>(format_decimal(base_digits, msg.base_note, 4, '0') - base_digits);
    size_t reply_length = static_cast<size_t>(format_decimal(reply_digits, msg.reply, 4, '0') - reply_digits);
    auto put_digits = [](char* p, const char (&digits)[16], size_t length) {
      std::memcpy(p, digits, sizeof digits);  // a fixed size: the bytes past the number do not count
      return p + length;
    };
    // The keyword lines in place, in room for every field twice over (an
    // LF in one would become CR LF) and the constants around them.
    constexpr size_t kLineRoom = 32;
    char* p = text.reserve(2 * (sizeof base_digits + kLineRoom) + 2 * sizeof msg.forum_code + kLineRoom);
    p = put_constant(p, kKeyStart), p = put_digits(p, base_digits, base_length), p = put_constant(p, kBasKey);
    p = put_constant(p, kKeyStart), p = put_digits(p, reply_digits, reply_length), p = put_constant(p, kResKey);
    p = put_constant(p, kKeyStart), p = put_value(p, msg.forum_code), p = put_constant(p, kJumpKey);
    text.commit(p);
    if (o.forum_list) add_forum_name_line(text, lookup_forum(run.tables->forums, msg.forum_code));
    p = text.reserve(2 * (sizeof msg.title + sizeof msg.subject + sizeof msg.sender_id + sizeof msg.handle +
                          sizeof msg.date) + 5 * kLineRoom);
    p = put_constant(p, kKeyStart), p = put_value(p, msg.title), p = put_constant(p, kTitleKey);
    p = put_constant(p, kKeyStart), p = put_value(p, msg.subject), p = put_constant(p, kSubjectKey);
    p = put_constant(p, kKeyStart), p = put_value(p, msg.sender_id), p = put_constant(p, kIdKey);
    p = put_constant(p, kKeyStart), p = put_value(p, msg.handle), p = put_constant(p, kHandleKey);
    p = put_constant(p, kKeyStart), p = put_value(p, msg.date), p = put_constant(p, "\n");
    text.commit(p);
    print_extra_keywords(text, o.card);
    // "#T<code> [<base>]:<subject, 40 bytes at least>[<reply>]"
    constexpr size_t kSubjectWidth = 40;
    constexpr size_t kPadRoom = 48;  // the spaces a block at a time
    static_assert(kSubjectWidth <= kPadRoom);
    p = text.reserve(2 * (sizeof msg.forum_code + sizeof base_digits + sizeof msg.subject + sizeof reply_digits) +
                     kPadRoom + kLineRoom);
    p = put_constant(p, "#T"), p = put_value(p, msg.forum_code), p = put_constant(p, " [");
    p = put_digits(p, base_digits, base_length), p = put_constant(p, "]:");
    size_t subject_length;
    p = put_value(p, msg.subject, subject_length);
    if (subject_length < kSubjectWidth) {
      std::memset(p, ' ', kPadRoom);
      p += kSubjectWidth - subject_length;
    }
    p = put_constant(p, "["), p = put_digits(p, reply_digits, reply_length), p = put_constant(p, "]\n");
    text.commit(p);

    add_header_line(text, msg.header[0], open);
    if (base_note && o.hyper_search) {
      text.flush();
      out.format(kHyperTitle, msg.title);
      open = false;
    } else {
      add_header_line(text, msg.header[1], open);
    }
    if (!base_note && !o.subjectless && !msg.no_subject) add_header_line(text, msg.header[2], open);
    if (!msg.no_subject) add_header_line(text, msg.header[3], open);
  }
  run.card_line_open = open;
  copy_body(run, true);
  finish_card(run);
}

}  // namespace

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

void extract_title(const char* line, char (&title)[kTitleSize]) {
  Word word = title_in(line);
  size_t n = static_cast<size_t>(word.end - word.begin);
  std::memcpy(title, word.begin, n);
  title[n] = '\0';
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

// The ID/date line's delimiters (kIdDateDelimiters) as bits: bit i of
// bits[i / 64] is set when byte i of the text is one, or lies at or beyond
// `length`. The 16-byte compares read only the text: the last block is the
// one that ends with it. They note on the way whether the text holds an LF.
struct DelimiterBits {
  static constexpr size_t kBits = 256;
  uint64_t bits[kBits / 64] = {~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}, ~uint64_t{0}};
  bool has_lf = false;

  DelimiterBits(const char* text, size_t length) : length_(length) {
    size_t i = 0;
    unsigned lfs = 0;
    for (; i + 16 <= length; i += 16) place(i, 16, block_delimiters(text + i, lfs));
    size_t rest = length - i;
    if (rest != 0) {
      unsigned m = 0;
      if (length >= 16) {
        m = block_delimiters(text + length - 16, lfs) >> (16 - rest);
      } else {
        for (size_t k = 0; k < rest; ++k) {
          m |= static_cast<unsigned>(kIdDateDelimiters.skips(text[i + k])) << k;
          lfs |= text[i + k] == '\n';
        }
      }
      place(i, rest, m);
    }
    has_lf = lfs != 0;
  }

  // Words `skip` to `wanted` - 1 (runs of bytes without a bit), as the
  // places where the bits change: edge[2 * w] begins word skip + w and
  // edge[2 * w + 1] ends it, at `length` at the latest. The words before
  // `skip` are only counted. Returns how many words there are, at most
  // `wanted`. `edge` has room for 2 * (wanted - skip) + kEdgeSlack places:
  // every change of a 64-bit word is stored before the count is looked at.
  static constexpr int kEdgeSlack = 64;
  int words(const char* text, const char** edge, int skip, int wanted) const {
    int edges = 0;
    int skipped = 2 * skip;  // edges still to drop
    const int most = 2 * (wanted - skip);
    uint64_t before = 1;  // the byte before the text counts as a delimiter
    for (size_t k = 0; k < kBits / 64; ++k) {
      uint64_t d = bits[k];
      uint64_t changes = d ^ ((d << 1) | before);
      before = d >> 63;
      for (; skipped > 0 && changes != 0; --skipped) changes &= changes - 1;
      const char* base = text + k * 64;
      for (; changes != 0; changes &= changes - 1) edge[edges++] = base + __builtin_ctzll(changes);
      // Beyond the text every bit is set: no word begins there.
      if (edges >= most || (((edges + skipped) & 1) == 0 && (k + 1) * 64 >= length_)) break;
    }
    int found = edges < most ? edges / 2 : most / 2;
    return skipped > 0 ? (2 * skip - skipped) / 2 : skip + found;
  }

 private:
  // `count` bits at `at`, which never runs over a 64-bit word: `at` is a
  // multiple of 16.
  void place(size_t at, size_t count, unsigned m) {
    uint64_t field = ((uint64_t{1} << count) - 1) << (at % 64);
    bits[at / 64] = (bits[at / 64] & ~field) | (static_cast<uint64_t>(m) << (at % 64));
  }

  size_t length_;

  static unsigned block_delimiters(const char* p, unsigned& lfs) { return block16_mask<' ', '/', '(', ')'>(p, lfs); }
};
static_assert(kIdDateDelimiters.skips(' ') && kIdDateDelimiters.skips('/') && kIdDateDelimiters.skips('(') &&
              kIdDateDelimiters.skips(')'));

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

void write_message_card(LogcardRun& run) {
  MessageState& msg = run.msg;
  HeaderKind kind = classify_header(msg.current.text, msg.base_note, msg.forum_code);
  if (kind == HeaderKind::none) return;
  if (kind != HeaderKind::note) {
    run.err.put('+');
    ++msg.mail_count;
    if (kind == HeaderKind::sender_mail) {
      write_sender_mail_card(run);
    } else {
      write_labelled_mail_card(run);
    }
    return;
  }
  run.err.put('>');
  ++msg.message_count;
  // A failed read of a header line stops the run before the card is begun.
  int note_kind = read_note_headers(run);
  if (note_kind != 0) write_note_card(run, note_kind == kBaseNote);
  msg.no_subject = false;
}

}  // namespace logcard
