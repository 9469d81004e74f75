/*
 * Checks and decodes UTF-8, and converts it to and from Shift JIS through the system's converters.
 * The check and the one-character decoder both take a sequence's length and second-byte range from
 * the same helper, so they agree on what is well-formed. Conversion to Shift JIS runs the check
 * first and turns the converter's errno into a status, while the way back reports only success or
 * failure.
 */
#include "common/text_encoding.h"

#include <cerrno>
#include <new>

#include "common/text_encoding_system.h"

namespace {

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the sequence that `lead` begins and the range its second byte
// must fall in (RFC 3629 section 4: no overlong forms, no surrogates, nothing
// beyond U+10FFFF); 0 for a byte that begins none.
size_t sequence_length(unsigned char lead, unsigned char& low, unsigned char& high) {
  low = 0x80;
  high = 0xBF;
  if (lead < 0x80) return 1;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) low = 0xA0;
    // ED A0 80 would decode to U+D800, a surrogate, so after ED the second byte stops at 9F.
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
      // The start of the sequence, not the byte that broke it: 41 E3 81 41 gives 1, though the
      // byte at 3 is at fault.
      check.bad_at = i;
      return check;
    }
    if (length == 3 && have == 3) check.has_three_byte = true;  // a cut one tells nothing yet
    // For a permitted cut sequence `have` is all that remains, so the loop ends here.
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

Utf8Char next_utf8_char(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  Utf8Char c;
  c.code = 0xFFFD;
  c.length = 1;
  unsigned char low, high;
  size_t length = sequence_length(p[0], low, high);
  if (length == 0) return c;
  // The shift leaves the lead's payload bits: E3 & 0F is 3, and 81 82 then make it C1 and 3042.
  char32_t code = length == 1 ? p[0] : p[0] & (0x7F >> length);
  size_t have = 1;
  for (; have < length && have < bytes.size(); ++have) {
    unsigned char next = p[have];
    if (have == 1 ? (next < low || next > high) : !is_continuation(next)) {
      // E3 81 41 takes two bytes, so the 41 is still read as a character of its own.
      c.length = have;  // the bytes that began well go as one
      return c;
    }
    code = code << 6 | (next & 0x3F);
  }
  c.length = have;
  if (have < length) {
    c.cut = true;
    return c;
  }
  c.code = code;
  c.valid = true;
  return c;
}

ShiftJisText shift_jis_from_utf8(std::string_view utf8) {
  ShiftJisText text;
  Utf8Check check = check_utf8(utf8);
  if (!check.valid) {
    text.bad_at = check.bad_at;
    return text;
  }
  size_t stopped_at = 0;
  int error = system_shift_jis_from_utf8(utf8, text.bytes, stopped_at);
  if (error == 0) {
    text.status = ShiftJisStatus::converted;
  } else if (error == EILSEQ) {
    text.status = ShiftJisStatus::no_shift_jis_form;
    text.bad_at = stopped_at;
  }
  if (error == ENOMEM) throw std::bad_alloc();
  // A converter that stopped midway may have left the text before that point here.
  if (error != 0) text.bytes.clear();
  return text;
}

bool utf8_from_shift_jis(std::string_view shift_jis, std::string& utf8) {
  try {
    // Converting into a local string keeps `utf8` intact on failure.
    std::string out;
    if (system_utf8_from_shift_jis(shift_jis, out) != 0) return false;
    utf8 = std::move(out);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
