/*
 * Decodes UTF-8 pieces into UTF-16, carrying a cut character from one take to the next until
 * finish ends the text.
 */
#include "common/terminal_text.h"

#include "common/text_encoding.h"

namespace {

void append_utf16(std::u16string& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  // For example U+1F600 leaves 0xF600, which gives the pair D83D DE00.
  code -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

}  // namespace

std::u16string ConsoleText::take(std::string_view bytes) {
  std::string joined;
  if (!pending_.empty()) {
    joined = pending_ + std::string(bytes);
    // `bytes` now views `joined`, which must therefore outlive the loop.
    bytes = joined;
    pending_.clear();
  }
  std::u16string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    Utf8Char c = next_utf8_char(bytes);
    if (c.cut) {
      pending_.assign(bytes);
      break;
    }
    append_utf16(out, c.code);
    bytes.remove_prefix(c.length);
  }
  return out;
}

std::u16string ConsoleText::finish() {
  std::u16string out;
  if (!pending_.empty()) out.push_back(u'\uFFFD');
  pending_.clear();
  return out;
}
