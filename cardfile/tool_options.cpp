#include "cardfile/tool_options.h"

#include "cardfile/tool_messages.h"

const char* option_value(const char* argument) {
  // The argument begins with "/"; a lone "/" has no letter and an empty value.
  const char* from_letter = argument + 1;
  return *from_letter == '\0' ? from_letter : from_letter + 1;
}

void report_option_note(OutputStream& err, OptionNote note, const char* argument,
                        void (*print_usage)(OutputStream&)) {
  if (note == OptionNote::usage) print_usage(err);
  if (note == OptionNote::invalid) err.format(kInvalidOption, option_value(argument));
}
