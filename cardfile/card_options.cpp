/*
 * Turns typed option texts into card bytes and stores them in the fixed slots of CardOptions. A
 * text that is ignored or refused leaves the options unchanged.
 */
#include "cardfile/card_options.h"

#include <cstring>

#include "cardfile/typed_text.h"

OptionResult add_keyword(CardOptions& options, const char* from_letter) {
  // Tested before the text is looked at, so once ten are stored, even an overlong keyword is
  // ignored, not refused.
  if (options.keyword_count >= CardOptions::kMaxKeywords) return OptionResult::ignored;
  TypedText text = card_text_of_typed(from_letter);
  if (text.no_shift_jis_form) return OptionResult::no_shift_jis_form;
  size_t n = text.bytes.size();
  // 79 bytes and the terminator just fill a slot.
  if (n + 1 > CardOptions::kSlotSize) return OptionResult::too_long;
  std::memcpy(options.keywords[options.keyword_count++], text.bytes.c_str(), n + 1);
  return OptionResult::stored;
}

OptionResult set_width(CardOptions& options, const char* from_letter) {
  TypedText text = card_text_of_typed(from_letter);
  if (text.no_shift_jis_form) return OptionResult::no_shift_jis_form;
  size_t n = text.bytes.size();
  // "#", the text, the line feed and the terminator.
  if (n + 3 > CardOptions::kSlotSize) return OptionResult::too_long;
  char* line = options.width_line;
  line[0] = '#';
  std::memcpy(line + 1, text.bytes.data(), n);
  line[n + 1] = '\n';
  line[n + 2] = '\0';
  options.width_flag = true;
  return OptionResult::stored;
}
