// The option-derived data that every card carries: the width line (/W) and the
// extra keywords (/K). One set per run, shared by logcard and forumcard.
#pragma once

#include <cstddef>

struct CardOptions {
  // Ten extra keywords, and 80 bytes a slot with its terminator: the usage
  // text and the manual pages promise these limits (a keyword of up to 78
  // bytes after its "K"), so a longer text is refused, never cut, and the
  // same options give the same cards on every run.
  static constexpr int kMaxKeywords = 10;
  static constexpr size_t kSlotSize = 80;

  bool width_flag = false;
  char width_line[kSlotSize] = {};  // "#W..." and its line feed
  char keywords[kMaxKeywords][kSlotSize] = {};  // each "K..." so that "#" makes a keyword line
  int keyword_count = 0;
};

enum class OptionResult {
  stored,
  ignored,   // an eleventh /K: dropped without a word
  too_long,  // does not fit its slot: refused with the invalid-option message
  no_shift_jis_form,  // typed in UTF-8 with a character Shift JIS lacks: refused the same way
};

inline bool is_refused(OptionResult r) { return r == OptionResult::too_long || r == OptionResult::no_shift_jis_form; }

// `from_letter` is the option argument from its letter on ("K会議", "W60").
// Under a UTF-8 locale a text typed in UTF-8 is stored in Shift JIS (see
// typed_text.h), and the limits count its Shift JIS bytes.
OptionResult add_keyword(CardOptions& options, const char* from_letter);
OptionResult set_width(CardOptions& options, const char* from_letter);
