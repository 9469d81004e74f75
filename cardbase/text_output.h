// cardbase's streams: UTF-8 with LF, or under a Shift JIS locale Shift JIS
// with CR LF, as a person there reads text. Its own texts and the cards'
// fields are UTF-8 and converted; what the person typed (file names) is
// already in the locale's character set and goes out as it stands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/output_stream.h"

namespace cardbase {

enum class TextForm { utf8, shift_jis };

// The form of the run's locale (adopt_environment_character_set first).
TextForm text_form_of_locale();

class TextOutput {
 public:
  // `fd` stays open: the standard streams.
  TextOutput(int fd, TextForm form);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  // UTF-8 text, converted to the stream's form.
  TextOutput& text(std::string_view utf8);
  // Bytes as typed, unconverted (their LFs still follow the stream's form).
  TextOutput& typed(std::string_view bytes);
  // A template of the program's own (UTF-8) with each "%s" replaced by the
  // next of `typed_args`, which go out as typed.
  TextOutput& say(std::string_view utf8_template, std::initializer_list<std::string_view> typed_args = {});

  TextForm form() const { return form_; }
  // The stream itself, for the shared pieces that write ASCII to one.
  OutputStream& stream() { return out_; }
  bool flush() { return out_.flush(); }
  int close() { return out_.close(); }
  int fd() const { return out_.fd(); }

 private:
  TextForm form_;
  OutputStream out_;
};

// UTF-8 text in Shift JIS; a character without a Shift JIS form as "?".
std::string shift_jis_lossy(std::string_view utf8);

// An argument as UTF-8: converted from Shift JIS under a Shift JIS locale,
// or when it is not UTF-8 (Shift JIS bytes that a script passed).
std::string utf8_of_typed(std::string_view typed, TextForm form);

// A card field as a person reads it in the stream's form: converted.
std::string typed_of_utf8(std::string_view utf8, TextForm form);

}  // namespace cardbase
