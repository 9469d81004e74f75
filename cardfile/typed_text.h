// Option text as the card file takes it: a person at a UTF-8 terminal types
// UTF-8, and the card file is Shift JIS.
#pragma once

#include <string>

struct TypedText {
  bool no_shift_jis_form = false;  // a character that Shift JIS cannot write
  std::string bytes;               // what to store, when it has a form
};

// Under a UTF-8 locale, a text that is valid UTF-8 and not plain ASCII is
// converted; any other text (Shift JIS bytes passed by a script, or any text
// under another locale) is stored as it stands.
TypedText card_text_of_typed(const char* typed);
