/*
 * Turns each option argument into settings in LogcardOptions, which the converter reads later, and
 * writes the usage, help and banner texts from the constants in messages.h.
 */
#include "logcard/options.h"

#include "logcard/messages.h"

namespace logcard {

OptionNote parse_option(LogcardOptions& options, const char* argument) {
  // The argument must hold at least one character; a lone "/" leaves the terminating NUL here and
  // ends in the default case as invalid.
  const char* from_letter = argument + 1;
  switch (*from_letter) {
    case '?':
      return OptionNote::usage;
    case 'B':
      options.forum_list = true;
      options.forum_list_name = option_value(argument);
      break;
    case 'D':
      options.tab_removal = true;
      break;
    case 'H':
      options.handle_list = true;
      options.handle_list_name = option_value(argument);
      break;
    case 'I':
      options.hyper_search = true;
      break;
    case 'K':
      // Gets the text from the letter on, "Kabc" for "/Kabc", whereas option_value above takes the
      // whole argument.
      if (is_refused(add_keyword(options.card, from_letter))) return OptionNote::invalid;
      break;
    case 'M':
      options.year_first_dates = true;
      break;
    case 'N':
      options.subjectless = true;
      break;
    case 'W':
      if (is_refused(set_width(options.card, from_letter))) return OptionNote::invalid;
      break;
    default:
      return OptionNote::invalid;
  }
  return OptionNote::none;
}

void print_usage(OutputStream& err) {
  const char* const lines[] = {"\n",     kBanner, kUsage1, kUsage2, kUsage3, kUsage4, kUsage5,
                               kUsage6, kUsage7, kUsage8, kUsage9, kUsage10};
  // Written in array order, so the banner comes second, after an empty line.
  for (const char* line : lines) err.write(line);
}

void print_help(OutputStream& out) {
  print_usage(out);
  for (const char* line : {kHelpHandleList, kHelpForumList, kHelpUsage}) out.write(line);
}

void print_banner(OutputStream& err) { err.write(kBanner); }

}  // namespace logcard
