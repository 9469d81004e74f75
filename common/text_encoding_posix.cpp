// The C library's iconv with its CP932 tables.
#include <iconv.h>

#include <cerrno>

#include "common/text_encoding_system.h"

namespace {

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

}  // namespace

int system_shift_jis_from_utf8(std::string_view utf8, std::string& out, size_t& stopped_at) {
  return convert("CP932", "UTF-8", utf8, out, stopped_at);
}

int system_utf8_from_shift_jis(std::string_view shift_jis, std::string& out) {
  size_t stopped_at = 0;
  return convert("UTF-8", "CP932", shift_jis, out, stopped_at);
}
