/*
 * Writes cardbase's output in the run's character set and converts strings between that and UTF-8.
 * A TextOutput sends everything through one stream: text() converts first, typed() does not, and
 * say() alternates between the two. The form given at construction settles both the conversion and
 * the stream's mode.
 */
#include "cardbase/text_output.h"

#include "cardfile/card_reader.h"
#include "common/terminal_text.h"
#include "common/text_encoding.h"

namespace cardbase {

TextForm text_form_of_locale() { return locale_is_shift_jis() ? TextForm::shift_jis : TextForm::utf8; }

TextOutput::TextOutput(int fd, TextForm form)
    : form_(form), out_(fd, form == TextForm::shift_jis ? StreamMode::text : StreamMode::binary, OutputStream::kBlockSize,
                        false) {
  // A Windows console shows UTF-8 text as the other tools' messages: given
  // to it as UTF-16. Shift JIS bytes it shows by its own code page.
  if (form == TextForm::utf8 && is_utf16_console(fd)) out_.set_console_text();
}

TextOutput& TextOutput::text(std::string_view utf8) {
  if (form_ == TextForm::utf8) {
    out_.write(utf8);
  } else {
    out_.write(shift_jis_lossy(utf8));
  }
  return *this;
}

TextOutput& TextOutput::typed(std::string_view bytes) {
  out_.write(bytes);
  return *this;
}

TextOutput& TextOutput::say(std::string_view utf8_template, std::initializer_list<std::string_view> typed_args) {
  const std::string_view* arg = typed_args.begin();
  for (;;) {
    size_t at = utf8_template.find("%s");
    // A "%s" left without an argument is written out literally, and a surplus argument is dropped.
    if (at == std::string_view::npos || arg == typed_args.end()) break;
    text(utf8_template.substr(0, at));
    typed(*arg++);
    // Only the template is searched, so a "%s" inside a file name stays as it is.
    utf8_template.remove_prefix(at + 2);
  }
  return text(utf8_template);
}

std::string shift_jis_lossy(std::string_view utf8) {
  ShiftJisText whole = shift_jis_from_utf8(utf8);
  // The pass by single characters below runs only when the whole text did not convert.
  if (whole.status == ShiftJisStatus::converted) return whole.bytes;
  std::string out;
  while (!utf8.empty()) {
    Utf8Char c = next_utf8_char(utf8);
    ShiftJisText one = shift_jis_from_utf8(utf8.substr(0, c.length));
    out += one.status == ShiftJisStatus::converted ? one.bytes : "?";
    utf8.remove_prefix(c.length);
  }
  return out;
}

std::string utf8_of_typed(std::string_view typed, TextForm form) {
  // Under Shift JIS, even bytes that happen to be valid UTF-8 are converted.
  if (form == TextForm::utf8 && check_utf8(typed).valid) return std::string(typed);
  return card_text_utf8(typed);
}

std::string typed_of_utf8(std::string_view utf8, TextForm form) {
  return form == TextForm::utf8 ? std::string(utf8) : shift_jis_lossy(utf8);
}

}  // namespace cardbase
