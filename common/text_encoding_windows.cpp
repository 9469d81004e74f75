// Conversions through the system's code page 932 tables. A character with no
// Shift JIS form is refused, never replaced by a look-alike (no best fit).
#include <windows.h>

#include <string>

#include "text_encoding.h"

namespace {

constexpr UINT kShiftJis = 932;

bool to_wide(UINT code_page, std::string_view in, std::wstring& out) {
  out.clear();
  if (in.empty()) return true;
  int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), nullptr, 0);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), static_cast<int>(in.size()), out.data(),
                             n) == n;
}

bool from_wide(UINT code_page, std::wstring_view in, std::string& out) {
  out.clear();
  if (in.empty()) return true;
  BOOL defaulted = FALSE;
  DWORD flags = code_page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL* used_default = code_page == CP_UTF8 ? nullptr : &defaulted;
  int n = WideCharToMultiByte(code_page, flags, in.data(), static_cast<int>(in.size()), nullptr, 0, nullptr,
                              used_default);
  if (n <= 0 || defaulted) return false;
  out.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(code_page, flags, in.data(), static_cast<int>(in.size()), out.data(), n, nullptr,
                             used_default) == n &&
         !defaulted;
}

}  // namespace

ShiftJisText shift_jis_from_utf8(std::string_view utf8) {
  ShiftJisText text;
  Utf8Check check = check_utf8(utf8);
  if (!check.valid) {
    text.bad_at = check.bad_at;
    return text;
  }
  // Character by character, so that the first one without a form is found.
  size_t at = 0;
  while (at < utf8.size()) {
    unsigned char lead = static_cast<unsigned char>(utf8[at]);
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::wstring wide;
    std::string bytes;
    if (!to_wide(CP_UTF8, utf8.substr(at, length), wide) || !from_wide(kShiftJis, wide, bytes)) {
      text.status = ShiftJisStatus::no_shift_jis_form;
      text.bad_at = at;
      text.bytes.clear();
      return text;
    }
    text.bytes += bytes;
    at += length;
  }
  text.status = ShiftJisStatus::converted;
  return text;
}

bool utf8_from_shift_jis(std::string_view shift_jis, std::string& utf8) {
  std::wstring wide;
  std::string out;
  if (!to_wide(kShiftJis, shift_jis, wide) || !from_wide(CP_UTF8, wide, out)) return false;
  utf8 = std::move(out);
  return true;
}
