/*
 * Decides whether a list's bytes are UTF-8 and, if so, converts them to Shift JIS or reports the
 * line that stops the conversion.
 */
#include "logcard/list_text.h"

#include <algorithm>

#include "common/text_encoding.h"

namespace logcard {

namespace {
constexpr char kCtrlZ = 0x1A;

// Counts the LFs before `offset`: after two of them the result is 3.
size_t line_of(std::string_view text, size_t offset) {
  return 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}
}  // namespace

ListText list_text_of(std::string_view file_bytes) {
  ListText list;
  std::string_view text = file_bytes.substr(0, file_bytes.find(kCtrlZ));
  bool marked = text.starts_with(kUtf8ByteOrderMark);
  if (marked) text.remove_prefix(kUtf8ByteOrderMark.size());
  if (!marked) {
    Utf8Check check = check_utf8(text);
    // Plain ASCII also ends here: `utf8` stays false and the loader reads the file's own bytes.
    if (!check.valid || !check.has_three_byte) return list;
  }
  list.utf8 = true;
  ShiftJisText sjis = shift_jis_from_utf8(text);
  if (sjis.status == ShiftJisStatus::converted) {
    list.converted = std::move(sjis.bytes);
  } else {
    list.no_shift_jis_form = true;
    list.line = line_of(text, sjis.bad_at);
  }
  return list;
}

}  // namespace logcard
