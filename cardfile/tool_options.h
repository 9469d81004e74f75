// The command line's options as both card tools take them: "/" and a
// capital letter, any value right after the letter, after the two file
// names.
#pragma once

#include <span>

#include "common/output_stream.h"

// What the run says about an option argument: nothing, the usage text
// ("/?"), or that it is invalid and ignored.
enum class OptionNote { none, usage, invalid };

// The text after the option letter, which the invalid-option message shows;
// empty for a lone "/".
const char* option_value(const char* argument);

// Writes what `note` asks for to `err`: the usage text, or that `argument`
// is invalid and ignored.
void report_option_note(OutputStream& err, OptionNote note, const char* argument,
                        void (*print_usage)(OutputStream&));

// Hands every argument after the first two that begins with "/" to `parse`,
// in the order given, and reports what it says. The first two arguments are
// the file names whatever they hold: an absolute path begins with "/" too.
template <class Options>
void take_options(std::span<const char* const> args, Options& options,
                  OptionNote (*parse)(Options&, const char*), void (*print_usage)(OutputStream&),
                  OutputStream& err) {
  for (const char* arg : args.subspan(args.size() < 2 ? args.size() : 2)) {
    if (arg[0] == '/') report_option_note(err, parse(options, arg), arg, print_usage);
  }
}
