// The card reader over arbitrary bytes. A file that begins with a "#S" line
// must come back whole as its cards laid end to end, each beginning at a
// "#S" line with the line number of that line, complete exactly when an
// "#E" line ends its card part, and nothing else may begin with "#S"; any
// other file must be refused before a card. Every card parses into UTF-8
// fields, a message with its forum, base note and reply, an ISO date of ten
// characters.
//
// Input: a flag byte (bit 0: the file repeated past the reader's block, so
// that lines straddle its reads; rare, as it is slow), then the file.
#include <string>
#include <string_view>

#include "cardfile/card_reader.h"
#include "common/text_encoding.h"
#include "fuzz_support.h"

namespace {

constexpr size_t kRepeatedSize = 2 * InputStream::kBlockSize + 3;

bool is_mark_line(std::string_view bytes, size_t at, char letter) {
  const char mark[] = {'#', letter};
  if (bytes.substr(at, 2) != std::string_view(mark, 2)) return false;
  std::string_view rest = bytes.substr(at + 2);
  return rest.empty() || rest.starts_with("\n") || rest.starts_with("\r\n");
}

void check_utf8_field(const std::optional<std::string>& field) {
  if (field) FUZZ_CHECK(check_utf8(*field).valid);
}

void check_parse(std::string_view card_part) {
  ParsedCard card = parse_card(card_part);
  FUZZ_CHECK(check_utf8(card.body).valid);
  for (const auto* field : {&card.width, &card.forum, &card.base, &card.reply, &card.forum_name, &card.title,
                            &card.subject, &card.sender, &card.handle, &card.date, &card.after_date,
                            &card.card_title}) {
    check_utf8_field(*field);
  }
  for (const CardKeyword& k : card.keywords) {
    check_utf8_field(k.tag);
    FUZZ_CHECK(check_utf8(k.value).valid);
  }
  if (card.kind == CardKind::message) FUZZ_CHECK(card.forum && card.base && card.reply);
  if (card.date_iso) FUZZ_CHECK(card.date_iso->size() == 10 && card.date);
  FUZZ_CHECK(!card.after_date || card.kind == CardKind::mail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader input(data, size);
  bool repeat = input.byte() & 1;
  std::string file(input.rest());
  if (repeat && !file.empty()) {
    std::string one = file;
    while (file.size() < kRepeatedSize) file += one;
  }

  InputStream in(file, StreamMode::binary);
  CardReader reader(in);
  RawCard card;
  CardRead r = reader.next(card);
  bool begins_with_card = is_mark_line(file, 0, 'S');
  if (!begins_with_card) {
    FUZZ_CHECK(r == (file.empty() ? CardRead::end : CardRead::not_cards));
    return 0;
  }
  size_t offset = 0, line = 1;
  for (; r == CardRead::card; r = reader.next(card)) {
    std::string_view bytes = card.bytes;
    FUZZ_CHECK(std::string_view(file).substr(offset, bytes.size()) == bytes);
    FUZZ_CHECK(is_mark_line(bytes, 0, 'S'));
    FUZZ_CHECK(card.line == line);
    FUZZ_CHECK(card.card_length <= bytes.size());
    // Where the card part ends: after its first "#E" line, or at the next "#S".
    size_t end = bytes.size();
    bool complete = false;
    for (size_t at = bytes.find('\n'); at != std::string_view::npos; at = bytes.find('\n', at + 1)) {
      size_t next = at + 1;
      FUZZ_CHECK(!is_mark_line(bytes, next, 'S'));
      if (!complete && is_mark_line(bytes, next, 'E')) {
        complete = true;
        size_t lf = bytes.find('\n', next);
        end = lf == std::string_view::npos ? bytes.size() : lf + 1;
      }
    }
    FUZZ_CHECK(card.complete == complete);
    FUZZ_CHECK(card.card_length == end);
    for (char c : bytes) line += c == '\n';
    offset += bytes.size();
    check_parse(bytes.substr(0, card.card_length));
  }
  FUZZ_CHECK(r == CardRead::end);
  FUZZ_CHECK(offset == file.size());
  return 0;
}
