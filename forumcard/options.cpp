/*
 * Writes the usage text and applies one slash argument at a time to ForumOptions, with the
 * OptionNote telling the caller what came of it.
 */
#include "forumcard/options.h"

#include "forumcard/messages.h"

namespace forumcard {

using namespace forumcard_text;

void print_banner(OutputStream& err) { err.write(kBanner); }

void print_usage(OutputStream& err) {
  err.write(kUsageHead);
  print_banner(err);
  for (const char* text : {kUsageAfterBanner, kUsage1, kUsage2, kUsage3, kUsage4, kUsage5,
                           kUsage6, kUsage7, kUsage8, kUsage9, kUsage10}) {
    err.write(text);
  }
}

OptionNote parse_option(ForumOptions& options, const char* arg) {
  // Steps over the slash but keeps the letter: "/W40" reaches set_width as "W40".
  const char* from_letter = arg + 1;
  // Case matters: "/i" falls to the default and is invalid.
  switch (*from_letter) {
    case '?':
      return OptionNote::usage;
    case 'I':
      options.hyper_search = true;
      return OptionNote::none;
    case 'K':
      return is_refused(add_keyword(options.card, from_letter)) ? OptionNote::invalid : OptionNote::none;
    case 'W':
      return is_refused(set_width(options.card, from_letter)) ? OptionNote::invalid : OptionNote::none;
    default:
      return OptionNote::invalid;
  }
}

}  // namespace forumcard
