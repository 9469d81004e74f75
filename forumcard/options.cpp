#include "options.h"

#include "messages.h"

using namespace forumcard_text;

void write_banner(OutputStream& err) { err.write(kBanner); }

void print_usage(OutputStream& err) {
  err.write(kUsageHead);
  write_banner(err);
  for (const char* text : {kUsageAfterBanner, kUsage1, kUsage2, kUsage3, kUsage4, kUsage5,
                           kUsage6, kUsage7, kUsage8, kUsage9, kUsage10}) {
    err.write(text);
  }
}

namespace {
// The text after the option letter; empty for "/X" and for a lone "/".
const char* after_letter(const char* arg) { return arg[1] == '\0' ? "" : arg + 2; }

void report_invalid(const char* arg, OutputStream& err) {
  err.format(kInvalidOption, after_letter(arg));
}
}  // namespace

void parse_option(ForumOptions& options, const char* arg, OutputStream& err) {
  const char* from_letter = arg + 1;
  switch (*from_letter) {
    case '?':
      print_usage(err);
      return;
    case 'I':
      options.hyper_search = true;
      return;
    case 'K':
      if (is_refused(add_keyword(options.card, from_letter))) report_invalid(arg, err);
      return;
    case 'W':
      if (is_refused(set_width(options.card, from_letter))) report_invalid(arg, err);
      return;
    default:
      report_invalid(arg, err);
  }
}
