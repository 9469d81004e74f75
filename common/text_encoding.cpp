#include "text_encoding.h"

#ifndef _WIN32
#include <iconv.h>
#endif

#include <cerrno>
#include <new>

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the sequence that `lead` begins and the range its second byte
// must fall in (RFC 3629 section 4: no overlong forms, no surrogates, nothing
// beyond U+10FFFF); 0 for a byte that begins none.
size_t sequence_length(unsigned char lead, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    return 4;
  }
  return 0;
}

#ifndef _WIN32
// One iconv conversion of a whole text; returns 0 or the errno that stopped
// it, with `stopped_at` the input offset it stopped at.
int convert(const char* to, const char* from, std::string_view in, std::string& out, size_t& stopped_at) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return errno;
  out.assign(in.size() * 3 + 16, '\0');  // a half-width kana byte takes three in UTF-8
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char* dest = out.data();
  size_t dest_left = out.size();
  int error = 0;
  if (iconv(cd, &src, &src_left, &dest, &dest_left) == static_cast<size_t>(-1)) error = errno;
  iconv_close(cd);
  stopped_at = in.size() - src_left;
  out.resize(out.size() - dest_left);
  return error;
}

#endif

}  // namespace

Utf8Check check_utf8(std::string_view bytes, bool cut_allowed) {
  Utf8Check check;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char low, high;
    size_t length = sequence_length(p[i], low, high);
    bool ok = length > 0;
    size_t have = 1;
    for (; ok && have < length && i + have < n; ++have) {
      unsigned char c = p[i + have];
      ok = have == 1 ? (c >= low && c <= high) : is_continuation(c);
    }
    if (ok && have < length && !cut_allowed) ok = false;  // the end cuts it short
    if (!ok) {
      check.valid = false;
      check.bad_at = i;
      return check;
    }
    if (length == 3 && have == 3) check.has_three_byte = true;  // a cut one tells nothing yet
    i += have;
  }
  return check;
}

bool is_ascii(std::string_view bytes) {
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

#ifndef _WIN32
ShiftJisText shift_jis_from_utf8(std::string_view utf8) {
  ShiftJisText text;
  Utf8Check check = check_utf8(utf8);
  if (!check.valid) {
    text.bad_at = check.bad_at;
    return text;
  }
  size_t stopped_at = 0;
  int error = convert("CP932", "UTF-8", utf8, text.bytes, stopped_at);
  if (error == 0) {
    text.status = ShiftJisStatus::converted;
  } else if (error == EILSEQ) {
    text.status = ShiftJisStatus::no_shift_jis_form;
    text.bad_at = stopped_at;
  }
  if (error == ENOMEM) throw std::bad_alloc();
  if (error != 0) text.bytes.clear();
  return text;
}

bool utf8_from_shift_jis(std::string_view shift_jis, std::string& utf8) {
  try {
    std::string out;
    size_t stopped_at = 0;
    if (convert("UTF-8", "CP932", shift_jis, out, stopped_at) != 0) return false;
    utf8 = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
#endif
