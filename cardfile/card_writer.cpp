#include "card_writer.h"

void open_card(OutputStream& out, const CardOptions& options) {
  out.write("#S\n");
  if (options.width_flag) out.write(options.width_line);
}

void print_extra_keywords(OutputStream& out, const CardOptions& options, int count) {
  for (int i = 0; i < count && i < CardOptions::kMaxKeywords; ++i) {
    out.put('#');
    out.write(options.keywords[i]);
    out.put('\n');
  }
}

void close_card(OutputStream& out, CardEnd end) {
  out.write(end == CardEnd::blank_line ? "#E\n\n" : "#E\n");
}
