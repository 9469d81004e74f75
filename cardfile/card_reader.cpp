/*
 * Splits a stream of Shift JIS bytes into cards at the "#S" lines and turns a single card's bytes
 * into UTF-8 fields. CardReader::next gathers the lines that next_line cuts from buffer_, which
 * fill tops up a block at a time. Where a card ends shows only at the next "#S" line or the end of
 * input, so a line read that far waits in pending_ for the following call. parse_card shares no
 * state with the reader: it converts the whole text, sorts the lines by their directive, and
 * settles kind and dates last, once the keywords are all known.
 */
#include "cardfile/card_reader.h"

#include <array>
#include <cstring>

#include "common/text_encoding.h"

namespace {

// A line is handed out in pieces of at most this much, so that a file
// without line ends is read in bounded steps; no mark line comes near it.
constexpr size_t kPieceMax = 1024 * 1024;

// "#S", "#E": the mark alone on its line, with its line end or the file's end.
bool is_mark(std::string_view line, char letter) {
  if (line.size() < 2 || line[0] != '#' || line[1] != letter) return false;
  std::string_view rest = line.substr(2);
  return rest.empty() || rest == "\n" || rest == "\r\n";
}

}  // namespace

// Drops the bytes already taken, which invalidates any view into buffer_, then appends one block.
// A block shorter than kBlockSize counts as the end of input, and no further read is tried. False
// means that nothing was added; next asks in_.failed() whether that was an error.
bool CardReader::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    buffer_.erase(0, begin_);
    begin_ = 0;
  }
  size_t old = buffer_.size();
  buffer_.resize(old + InputStream::kBlockSize);
  size_t got = in_.read_block(buffer_.data() + old, InputStream::kBlockSize);
  buffer_.resize(old + got);
  if (got < InputStream::kBlockSize) eof_ = true;
  return got > 0;
}

// Searches the raw bytes: an LF (0x0A) lies below 0x40, the lowest trail byte, so it is never half
// of a two-byte character. A line longer than kPieceMax takes several calls, and at_line_start_
// tells next whether the coming piece begins a line. line_number_ counts the line ends taken, not
// the pieces.
bool CardReader::next_line(std::string& line) {
  line.clear();
  for (;;) {
    std::string_view avail(buffer_.data() + begin_, buffer_.size() - begin_);
    size_t room = kPieceMax - line.size();
    size_t window = avail.size() < room ? avail.size() : room;
    if (const void* lf = std::memchr(avail.data(), '\n', window)) {
      size_t n = static_cast<size_t>(static_cast<const char*>(lf) - avail.data()) + 1;
      line.append(avail.data(), n);
      begin_ += n;
      ++line_number_;
      at_line_start_ = true;
      return true;
    }
    // With no LF in the window, its bytes move to the line before fill runs. Unless the piece is
    // full, that uses up the buffer, and `avail` is built anew on the next round.
    line.append(avail.data(), window);
    begin_ += window;
    if (line.size() == kPieceMax) {
      at_line_start_ = false;
      return true;
    }
    if (!fill()) {
      if (line.empty()) return false;
      at_line_start_ = false;
      return true;
    }
  }
}

CardRead CardReader::next(RawCard& card) {
  card = RawCard{};
  std::string line;
  if (!started_) {
    started_ = true;
    if (!next_line(line)) return in_.failed() ? CardRead::failed : CardRead::end;
    // The first line is used up without becoming pending, so a further call after not_cards
    // returns end, or failed.
    if (!is_mark(line, 'S')) return CardRead::not_cards;
    pending_ = std::move(line);
    pending_line_ = 1;
    have_pending_ = true;
  }
  if (!have_pending_) return in_.failed() ? CardRead::failed : CardRead::end;
  card.bytes = std::move(pending_);
  card.line = pending_line_;
  have_pending_ = false;
  bool too_long = false;
  for (;;) {
    // Both values are taken before next_line changes them. When the second piece of an overlong
    // line happens to read "#S", line_start is false and it stays part of the card.
    bool line_start = at_line_start_;
    size_t number = line_number_ + 1;  // the line this piece belongs to, if it starts one
    if (!next_line(line)) break;
    if (line_start && is_mark(line, 'S')) {
      pending_ = std::move(line);
      pending_line_ = number;
      have_pending_ = true;
      break;
    }
    if (too_long) continue;
    // The card is given up, but its lines are still read, so that the loop stops at the next "#S"
    // and the following call goes on from there. A card of exactly kMaxCardBytes still passes.
    if (card.bytes.size() + line.size() > kMaxCardBytes) {
      too_long = true;
      card.bytes.clear();
      card.bytes.shrink_to_fit();
      continue;
    }
    card.bytes += line;
    // The first "#E" fixes card_length; later lines only add to bytes. "#S\r\n#E\r\n\r\n" gives 10
    // bytes and a card_length of 8.
    if (!card.complete && line_start && is_mark(line, 'E')) {
      card.complete = true;
      card.card_length = card.bytes.size();
    }
  }
  if (in_.failed()) return CardRead::failed;
  if (too_long) return CardRead::too_long;
  if (!card.complete) card.card_length = card.bytes.size();
  return CardRead::card;
}

namespace {

// The lead and single-byte ranges do not overlap, so a character's first byte settles its length;
// 0x80, 0xA0 and 0xFD to 0xFF are in neither. Trail bytes overlap both, so characters can be told
// apart only by walking from the front.
bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail_byte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool is_single_byte(unsigned char c) { return c < 0x80 || (c >= 0xA1 && c <= 0xDF); }

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The characters text[starts[first]] up to text[starts[last]] (an end
// offset), each well formed in its bytes: converted in one go, or, when the
// tables lack one of them, in two halves, down to the character that stands
// as U+FFFD. So a card with a few bad characters costs a few conversions
// more, not one per character.
void convert_characters(std::string_view text, const std::vector<size_t>& starts, size_t first, size_t last,
                        std::string& out) {
  if (first == last) return;
  std::string_view run = text.substr(starts[first], starts[last] - starts[first]);
  std::string converted;
  if (utf8_from_shift_jis(run, converted)) {
    out += converted;
  } else if (last - first == 1) {
    out += kReplacement;
  } else {
    // With one unconvertible character among eight, this makes seven conversions: one of 8, then
    // two each of 4, 2 and 1. The left half goes first to keep the text's order.
    size_t middle = first + (last - first) / 2;
    convert_characters(text, starts, first, middle, out);
    convert_characters(text, starts, middle, last, out);
  }
}

// For a text that does not convert whole: the runs of well-formed
// characters converted as above, each other byte as U+FFFD.
std::string utf8_by_runs(std::string_view text) {
  std::string out;
  std::vector<size_t> starts;  // of the current run's characters, then its end
  auto flush = [&](size_t end) {
    if (starts.empty()) return;
    starts.push_back(end);
    convert_characters(text, starts, 0, starts.size() - 1, out);
    starts.clear();
  };
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = is_single_byte(c)                                                                        ? 1
               : is_lead_byte(c) && i + 1 < text.size() && is_trail_byte(static_cast<unsigned char>(text[i + 1])) ? 2
                                                                                                       : 0;
    // Only this byte is replaced, and the next is looked at afresh: 82 0A gives U+FFFD and then
    // the LF, so a broken character does not swallow a line end. The run before it is flushed
    // first to keep the order.
    if (n == 0) {
      flush(i);
      out += kReplacement;
      ++i;
      continue;
    }
    starts.push_back(i);
    i += n;
  }
  flush(text.size());
  return out;
}

// The fields a tagged keyword fills, by the name after its ＠.
enum class Field { forum, base, reply, forum_name, title, subject, sender, handle };
struct Tag {
  std::string_view name;
  Field field;
};
constexpr std::array<Tag, 8> kTags{{
    {"JUMP", Field::forum},
    {"BAS", Field::base},
    {"RES", Field::reply},
    {"\xE4\xBC\x9A\xE8\xAD\xB0\xE5\xAE\xA4", Field::forum_name},  // 会議室
    {"TITLE", Field::title},
    {"SUBJECT", Field::subject},
    {"ID", Field::sender},
    {"HANDLE", Field::handle},
}};
constexpr std::string_view kAtSign = "\xEF\xBC\xA0";  // ＠, U+FF20

std::optional<std::string>& field_of(ParsedCard& card, Field field) {
  switch (field) {
    case Field::forum: return card.forum;
    case Field::base: return card.base;
    case Field::reply: return card.reply;
    case Field::forum_name: return card.forum_name;
    case Field::title: return card.title;
    case Field::subject: return card.subject;
    case Field::sender: return card.sender;
    case Field::handle: return card.handle;
  }
  return card.forum;
}

// A field name that no writer knows still counts as one when it looks like
// theirs: letters, digits and underscores.
bool looks_like_field_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool word = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) return false;
  }
  return true;
}

// Only the last ＠ can start a tag, so a value may hold others: "a＠b＠ID" has the tag "ID" and the
// value "a＠b". If the name after it is empty, or neither known nor word-like, the whole text is a
// plain keyword, its ＠ included.
CardKeyword split_keyword(std::string_view text) {
  size_t at = text.rfind(kAtSign);
  if (at != std::string_view::npos) {
    std::string_view name = text.substr(at + kAtSign.size());
    bool known = false;
    for (const Tag& tag : kTags) known = known || tag.name == name;
    if (known || looks_like_field_name(name)) return {std::string(name), std::string(text.substr(0, at))};
  }
  return {std::nullopt, std::string(text)};
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::string card_text_utf8(std::string_view shift_jis) {
  std::string converted;
  if (!utf8_from_shift_jis(shift_jis, converted)) converted = utf8_by_runs(shift_jis);
  std::string out;
  out.reserve(converted.size());
  for (size_t i = 0; i < converted.size(); ++i) {
    // Only the CR directly before an LF goes; a lone CR stays.
    if (converted[i] == '\r' && i + 1 < converted.size() && converted[i + 1] == '\n') continue;
    out += converted[i];
  }
  return out;
}

// The length is checked before the fixed positions are read, the digits before std::stoi, which
// would throw on other text, and the month before it indexes kDays. 2000/02/29 passes, 1900/02/29
// does not.
std::optional<std::string> iso_date(std::string_view date) {
  if (date.size() != 10 || date[4] != '/' || date[7] != '/') return std::nullopt;
  std::string_view y = date.substr(0, 4), m = date.substr(5, 2), d = date.substr(8, 2);
  if (!all_digits(y) || !all_digits(m) || !all_digits(d)) return std::nullopt;
  int year = std::stoi(std::string(y)), month = std::stoi(std::string(m)), day = std::stoi(std::string(d));
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int days = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  if (day > days) return std::nullopt;
  return std::string(y) + "-" + std::string(m) + "-" + std::string(d);
}

// Expects only the first card_length bytes: an empty line after "#E" would otherwise be added to
// the body. The first line is skipped unread as the "#S" line.
ParsedCard parse_card(std::string_view card) {
  ParsedCard parsed;
  std::string text = card_text_utf8(card);
  std::string_view rest(text);
  bool first = true, title_card_mark = false;
  std::vector<std::string> plain;
  while (!rest.empty()) {
    size_t lf = rest.find('\n');
    std::string_view line = rest.substr(0, lf);
    rest.remove_prefix(lf == std::string_view::npos ? rest.size() : lf + 1);
    if (first) {  // the "#S" line
      first = false;
      continue;
    }
    if (line.empty() || line[0] != '#') {
      parsed.body.append(line).append("\n");
      continue;
    }
    std::string_view directive = line.substr(1);
    if (directive.starts_with("K")) {
      CardKeyword keyword = split_keyword(directive.substr(1));
      if (keyword.tag) {
        for (const Tag& tag : kTags) {
          auto& field = field_of(parsed, tag.field);
          // The first keyword with a given tag fills the field; repeats, like unknown tags, appear
          // only in `keywords`. The value is copied here because the keyword itself is moved there
          // afterwards.
          if (tag.name == *keyword.tag && !field) field = keyword.value;
        }
      } else {
        plain.push_back(keyword.value);
      }
      parsed.keywords.push_back(std::move(keyword));
    } else if (directive.starts_with("T")) {
      if (!parsed.card_title) parsed.card_title = std::string(directive.substr(1));
    } else if (directive.starts_with("W")) {
      if (!parsed.width) parsed.width = std::string(directive.substr(1));
    } else if (directive == "F") {
      title_card_mark = true;
    }
    // "#E" and directives no writer knows: kept in the card's bytes only.
  }

  // The order decides: a "#F" line or a base such as "0000B" makes a title card even when the
  // forum is "MAIL". A message needs forum, base and reply all present; anything else stays
  // `other`.
  if (title_card_mark || (parsed.base && !all_digits(*parsed.base))) {
    parsed.kind = CardKind::title;
  } else if (parsed.forum && *parsed.forum == "MAIL") {
    parsed.kind = CardKind::mail;
  } else if (parsed.forum && parsed.base && parsed.reply) {
    parsed.kind = CardKind::message;
  }
  size_t extras_from = 0;
  // Plain keywords have their meaning by position. A mail with "1993/12/05", "10:30" and "x" gets
  // the first as date, the second as after_date, and "x" as an extra. The first is stored as date
  // even when iso_date rejects it. For the other kinds they all stay extras.
  if ((parsed.kind == CardKind::message || parsed.kind == CardKind::mail) && !plain.empty()) {
    parsed.date = plain[0];
    parsed.date_iso = iso_date(plain[0]);
    extras_from = 1;
    if (parsed.kind == CardKind::mail && plain.size() > 1) {
      parsed.after_date = plain[1];
      extras_from = 2;
    }
  }
  parsed.extra_keywords.assign(plain.begin() + static_cast<std::ptrdiff_t>(extras_from), plain.end());
  return parsed;
}
