#include "cardfile/card_writer.h"

#include <cstring>

void open_card(CardText& text, const CardOptions& options) {
  text.add("#S\n");
  if (options.width_flag) text.add_value(options.width_line);
}

void print_extra_keywords(CardText& text, const CardOptions& options) {
  for (int i = 0; i < options.keyword_count && i < CardOptions::kMaxKeywords; ++i) {
    text.add("#").add_value(options.keywords[i]).add("\n");
  }
}

namespace {
// As CardText would build it, the line ends already as the card file has
// them: every card ends so, and a constant needs no buffer of its own.
constexpr char kEnd[] = "#E\r\n\r\n";
size_t end_length(CardEnd end) { return end == CardEnd::blank_line ? 6 : 4; }
}  // namespace

void close_card(OutputStream& out, CardEnd end) { out.write_untranslated(kEnd, end_length(end)); }

void close_card(CardText& text, CardEnd end) {
  char* p = text.reserve(sizeof kEnd);
  std::memcpy(p, kEnd, sizeof kEnd);
  text.commit(p + end_length(end));
}
