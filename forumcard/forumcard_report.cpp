/*
 * Maps the way a run ended to one message on the error stream and an exit status. Several ends
 * share a status, as the three that return kOutput do, so only the message tells those apart.
 */
#include "forumcard/forumcard_report.h"

#include "common/report.h"
#include "forumcard/messages.h"
#include "forumcard/options.h"

namespace forumcard {

using namespace forumcard_text;

namespace {

enum Status { kDone = 0, kInputOpen = 1, kOutput = 2, kRead = 3, kUsage = 255 /* -1 as the shell sees it */ };

}  // namespace

int report_forumcard_outcome(OutputStream& err, const ForumOutcome& outcome) {
  switch (outcome.end) {
    case ForumEnd::done:
      return kDone;
    case ForumEnd::too_few_arguments:
      print_usage(err);
      return kUsage;
    case ForumEnd::input_open:
      perror_form(err, kCantOpenInput, outcome.error);
      return kInputOpen;
    case ForumEnd::output_open:
      perror_form(err, kCantOpenOutput, outcome.error);
      return kOutput;
    case ForumEnd::not_a_card_file:
      // This end is told by outcome.name, not by an errno.
      err.format(kNotACardFile, kCantOpenOutput, outcome.name.c_str());
      return kOutput;
    case ForumEnd::read_failed:
      perror_form(err, kErrorProcessing, outcome.error);
      return kRead;
    case ForumEnd::write_failed:
      perror_form(err, kCantWriteOutput, outcome.error);
      return kOutput;
  }
  // Reached only when `end` holds no listed value; without a default case, compilers can warn
  // about an enumerator left out.
  return kRead;
}

}  // namespace forumcard
