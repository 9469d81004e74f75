#include "common/utf8_log.h"

#include <cstring>
#include <string_view>

#include "common/text_encoding.h"

namespace {
// A run of well-formed text goes to the converter in pieces of about this
// size: large enough that opening the converter costs little per byte, small
// enough that a character without a form, which has the piece before it
// converted again, costs little.
constexpr size_t kRunSize = 4096;
constexpr char kGeta[] = "\x81\xac";  // "〓"

bool is_ascii_byte(char c) { return static_cast<unsigned char>(c) < 0x80; }
}  // namespace

size_t Utf8LogConversion::put_back(char* dest) {
  std::memcpy(dest, held_, held_count_);
  size_t n = held_count_;
  held_count_ = 0;
  return n;
}

// Converts the well-formed UTF-8 at `from` and writes it at `to`, which may
// be `from` or before it: Shift JIS never takes more bytes than UTF-8.
size_t Utf8LogConversion::convert_run(const char* from, size_t n, char* to) {
  size_t written = 0;
  std::string_view rest(from, n);
  while (!rest.empty()) {
    ShiftJisText text = shift_jis_from_utf8(rest);
    if (text.status == ShiftJisStatus::converted) {
      std::memmove(to + written, text.bytes.data(), text.bytes.size());
      return written + text.bytes.size();
    }
    if (text.status == ShiftJisStatus::not_utf8) {
      // No converter to be had: the bytes stay as they are.
      std::memmove(to + written, rest.data(), rest.size());
      return written + rest.size();
    }
    // Taken before anything is written: the output may overwrite `rest`.
    size_t through = text.bad_at + next_utf8_char(rest.substr(text.bad_at)).length;
    ShiftJisText before = shift_jis_from_utf8(rest.substr(0, text.bad_at));
    rest.remove_prefix(through);
    std::memmove(to + written, before.bytes.data(), before.bytes.size());
    written += before.bytes.size();
    std::memcpy(to + written, kGeta, 2);  // the character took two bytes or more
    written += 2;
    ++replaced_;
  }
  return written;
}

size_t Utf8LogConversion::convert(char* data, size_t n, bool at_end) {
  size_t at = 0, out = 0;
  if (at_start_) {
    std::string_view head(data, n);
    if (!at_end && head.size() < kUtf8ByteOrderMark.size() && kUtf8ByteOrderMark.starts_with(head)) {
      held_count_ = n;  // what follows tells whether it is the mark
      std::memcpy(held_, data, n);
      return 0;
    }
    at_start_ = false;
    if (head.starts_with(kUtf8ByteOrderMark)) at = kUtf8ByteOrderMark.size();
  }
  while (at < n) {
    if (is_ascii_byte(data[at])) {
      size_t end = at;
      while (end < n && is_ascii_byte(data[end])) ++end;
      std::memmove(data + out, data + at, end - at);
      out += end - at;
      at = end;
      continue;
    }
    size_t end = at;
    Utf8Char c;
    while (end < n && end - at < kRunSize) {
      c = next_utf8_char({data + end, n - end});
      if (!c.valid) break;
      end += c.length;
    }
    if (end > at) {
      out += convert_run(data + at, end - at, data + out);
      at = end;
      continue;
    }
    if (c.cut && !at_end) {
      // The rest of the character comes with the next block.
      held_count_ = n - at;
      std::memcpy(held_, data + at, held_count_);
      break;
    }
    std::memmove(data + out, data + at, c.length);
    out += c.length;
    at += c.length;
  }
  return out;
}
