// The conversions that the system's own code page 932 tables do, one
// implementation file per system; text_encoding.cpp checks the input first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Well-formed UTF-8 in Shift JIS: 0, EILSEQ with `stopped_at` the offset of
// the first character that Shift JIS cannot write, ENOMEM, or another errno
// when no converter can be had. `out` holds nothing worth keeping unless 0.
int system_shift_jis_from_utf8(std::string_view utf8, std::string& out, size_t& stopped_at);

// Shift JIS in UTF-8: 0, or the errno that stopped it (EILSEQ for bytes
// that are no Shift JIS text). May throw std::bad_alloc.
int system_utf8_from_shift_jis(std::string_view shift_jis, std::string& out);
