/*
 * Picks the bytes to store for a typed text: its Shift JIS conversion, the text unchanged, or none
 * with a flag set.
 */
#include "cardfile/typed_text.h"

#include "common/terminal_text.h"
#include "common/text_encoding.h"

TypedText card_text_of_typed(const char* typed) {
  TypedText text;
  if (locale_is_utf8() && !is_ascii(typed)) {
    ShiftJisText converted = shift_jis_from_utf8(typed);
    if (converted.status == ShiftJisStatus::no_shift_jis_form) {
      // bytes stays empty, so this flag tells the case from an empty text.
      text.no_shift_jis_form = true;
      return text;
    }
    if (converted.status == ShiftJisStatus::converted) {
      text.bytes = std::move(converted.bytes);
      return text;
    }
  }
  text.bytes = typed;
  return text;
}
