// The text of a handle list or forum list as the loader reads it: Shift JIS
// as it stands, or a list an editor saved in UTF-8, converted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace logcard {

struct ListText {
  bool utf8 = false;               // the list is UTF-8: `converted` holds its Shift JIS text
  bool no_shift_jis_form = false;  // it cannot be converted
  size_t line = 0;                 // where it cannot, counted from 1
  std::string converted;
};

// A list is UTF-8 when its text (up to the first Ctrl-Z) begins with a
// byte-order mark, or is valid UTF-8 holding a three-byte sequence: pairs of
// half-width kana in Shift JIS can pass for two-byte sequences, Japanese text
// in Shift JIS hardly ever for three-byte ones. Throws std::bad_alloc.
ListText list_text_of(std::string_view file_bytes);

}  // namespace logcard
