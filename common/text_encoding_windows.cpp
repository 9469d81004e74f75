// The system's code page 932 tables, without best fit: a character that has
// no Shift JIS form of its own is refused, never written as a look-alike
// (a yen sign as a backslash would change what the card database finds).
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>

#include "common/text_encoding.h"
#include "common/text_encoding_system.h"
#include "common/wide_text_windows.h"

namespace {

constexpr UINT kShiftJis = 932;

// The functions count in ints: a longer text is more than the tools can hold.
bool fits_an_int(size_t n) { return n <= INT_MAX / 4; }

// UTF-16 in Shift JIS; false when a character has no form there.
bool shift_jis_from_wide(const wchar_t* wide, size_t count, std::string& out) {
  out.clear();
  if (count == 0) return true;
  int length = static_cast<int>(count);
  BOOL used_default = FALSE;
  int n = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &used_default);
  if (n <= 0 || used_default) return false;
  out.resize(static_cast<size_t>(n));
  used_default = FALSE;
  n = WideCharToMultiByte(kShiftJis, WC_NO_BEST_FIT_CHARS, wide, length, out.data(), n, nullptr, &used_default);
  return n == static_cast<int>(out.size()) && !used_default;
}

// Where the first character without a Shift JIS form begins, one character
// at a time: only for a text already known to hold one.
size_t first_without_form(std::string_view utf8) {
  std::wstring wide;
  std::string bytes;
  for (size_t at = 0; at < utf8.size();) {
    Utf8Char c = next_utf8_char(utf8.substr(at));
    std::string_view one = utf8.substr(at, c.length);
    if (!wide_from(CP_UTF8, one, wide) || !shift_jis_from_wide(wide.data(), wide.size(), bytes)) return at;
    at += c.length;
  }
  return utf8.size();
}

}  // namespace

int system_shift_jis_from_utf8(std::string_view utf8, std::string& out, size_t& stopped_at) {
  stopped_at = 0;
  if (!fits_an_int(utf8.size())) return ENOMEM;
  std::wstring wide;
  if (!wide_from(CP_UTF8, utf8, wide)) return EINVAL;
  if (shift_jis_from_wide(wide.data(), wide.size(), out)) return 0;
  stopped_at = first_without_form(utf8);
  return EILSEQ;
}

int system_utf8_from_shift_jis(std::string_view shift_jis, std::string& out) {
  out.clear();
  if (!fits_an_int(shift_jis.size())) return ENOMEM;
  std::wstring wide;
  if (!wide_from(kShiftJis, shift_jis, wide)) return EILSEQ;
  return utf8_from_wide(wide, out) ? 0 : EILSEQ;
}
