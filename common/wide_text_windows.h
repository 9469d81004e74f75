// UTF-16, the text of the wide Windows functions, to and from the bytes of a
// code page: for the names of files and for the Shift JIS conversions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// `in` in UTF-16; false when the bytes are no text of `code_page`.
inline bool wide_from(UINT code_page, std::string_view in, std::wstring& wide) {
  wide.clear();
  if (in.empty()) return true;
  int length = static_cast<int>(in.size());
  int n = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), length, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<size_t>(n));
  return MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in.data(), length, wide.data(), n) == n;
}

// `wide` in UTF-8; false when the conversion fails.
inline bool utf8_from_wide(std::wstring_view wide, std::string& out) {
  out.clear();
  if (wide.empty()) return true;
  int length = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return false;
  out.resize(static_cast<size_t>(n));
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, out.data(), n, nullptr, nullptr) == n;
}
