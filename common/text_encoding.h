// UTF-8 as RFC 3629 defines it, and conversions between it and Shift JIS
// (code page 932) through the system's own tables: the C library's iconv on
// POSIX systems, the code page functions on Windows. The tables differ on a
// few characters (a wave dash, a double vertical line, a minus sign, the cent,
// yen and overline signs, an em dash): each build follows its system.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct Utf8Check {
  bool valid = true;
  bool has_three_byte = false;  // Japanese text; a byte-order mark is one too
  size_t bad_at = 0;            // where the first ill-formed sequence begins, when not valid
};

// Checks `bytes`; with `cut_allowed`, a sequence that the end of `bytes`
// cuts short counts as well-formed (the bytes are the head of something longer).
Utf8Check check_utf8(std::string_view bytes, bool cut_allowed = false);

bool is_ascii(std::string_view bytes);

// One character of UTF-8 text, for showing text that may be ill-formed.
struct Utf8Char {
  char32_t code = 0;  // U+FFFD when not valid
  size_t length = 0;  // the bytes it takes: an ill-formed one takes the bytes
                      // that began well (at least one), a cut one what there is
  bool valid = false;
  bool cut = false;  // well-formed so far, but the end of the text comes first
};

// The character at the start of `bytes`, which must not be empty.
Utf8Char next_utf8_char(std::string_view bytes);

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

enum class ShiftJisStatus {
  converted,
  no_shift_jis_form,  // a character that Shift JIS cannot write
  not_utf8,           // ill-formed input, or no converter to be had
};

struct ShiftJisText {
  ShiftJisStatus status = ShiftJisStatus::not_utf8;
  std::string bytes;  // when converted, else empty
  size_t bad_at = 0;  // the character or ill-formed sequence that stopped it
};

// Validity is checked first, since a converter's refusal cannot tell
// ill-formed input from a character without a Shift JIS form. Throws
// std::bad_alloc.
ShiftJisText shift_jis_from_utf8(std::string_view utf8);

// Shift JIS text (the tools' own messages) in UTF-8; false, `utf8` left
// as it was, when it cannot be converted or memory runs out.
bool utf8_from_shift_jis(std::string_view shift_jis, std::string& utf8);
