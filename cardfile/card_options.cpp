#include "card_options.h"

#include <cstring>

OptionResult add_keyword(CardOptions& options, const char* from_letter) {
  if (options.keyword_count >= CardOptions::kMaxKeywords) return OptionResult::ignored;
  size_t n = std::strlen(from_letter);
  if (n + 1 > CardOptions::kSlotSize) return OptionResult::too_long;
  std::memcpy(options.keywords[options.keyword_count++], from_letter, n + 1);
  return OptionResult::stored;
}

OptionResult set_width(CardOptions& options, const char* from_letter) {
  size_t n = std::strlen(from_letter);
  // "#", the text, the line feed and the terminator.
  if (n + 3 > CardOptions::kSlotSize) return OptionResult::too_long;
  char* line = options.width_line;
  line[0] = '#';
  std::memcpy(line + 1, from_letter, n);
  line[n + 1] = '\n';
  line[n + 2] = '\0';
  options.width_flag = true;
  return OptionResult::stored;
}
