#include "forumcard/run.h"

#include <cerrno>
#include <new>

#include "cardfile/card_file.h"
#include "common/files.h"
#include "common/log_head.h"
#include "common/report.h"
#include "common/utf8_log.h"
#include "forumcard/forum_run.h"
#include "forumcard/index_line.h"
#include "forumcard/messages.h"
#include "forumcard/forum_loop.h"
#include "forumcard/options.h"
#include "forumcard/parallel.h"

namespace forumcard {

using namespace forumcard_text;

namespace {

ForumOutcome failed(ForumEnd end, int error) { return {end, error, {}}; }

// A card file step that failed, as the run's outcome.
ForumOutcome card_file_failed(const CardFileResult& r, const char* path) {
  switch (r.end) {
    case CardFileEnd::ready:
      break;
    case CardFileEnd::cannot_open:
      return failed(ForumEnd::output_open, r.error);
    case CardFileEnd::not_a_card_file:
      return {ForumEnd::not_a_card_file, 0, path};
    case CardFileEnd::cannot_write:
      return failed(ForumEnd::write_failed, r.error);
  }
  return {};
}

// Opens the card file without emptying it, so that a card file that is the
// log itself, under any name, is refused before a byte of it is lost (and so
// is one that cannot be told apart from the log, and one that holds no
// cards), and makes ready the file the cards go into.
CardFileResult ready_card_file(CardFile& card, const char* path, int log_fd) {
  CardFileResult step = card.open(path);
  if (step.ok()) step = card.refuse_inputs(log_fd, {});
  if (step.ok()) step = card.begin();
  return step;
}

}  // namespace

namespace {

// Streams close as it returns, and then the card file: what a failed run
// leaves is the card file's step to say. The outcome is reported after that.
ForumOutcome run_steps(std::span<const char* const> args, OutputStream& err) {
  if (args.size() < 2) return {ForumEnd::too_few_arguments, 0, {}};
  int log_fd = open_for_reading(args[0]);
  if (log_fd < 0) return failed(ForumEnd::input_open, errno);
  InputStream log(log_fd, StreamMode::text);
  CardFile card;
  CardFileResult step = ready_card_file(card, args[1], log_fd);
  if (!step.ok()) return card_file_failed(step, args[1]);
  OutputStream cards(card.fd(), StreamMode::text, OutputStream::kFileBlockSize, false);

  ForumRun run{log, cards, {}, {}};
  take_options(args, run.options, parse_option, print_usage, err);
  print_banner(err);
  // A log in UTF-8 is read converted, by the loop alone: the helpers' stretches
  // are cut at offsets of the file as it is.
  Utf8LogConversion utf8;
  bool utf8_log = log_looks_like_utf8(log);
  if (utf8_log) {
    err.format(kUtf8LogConverted, args[0]);
    log.read_through(utf8);
  }
  err.flush();  // seen at once, however long the log takes

  StretchPlan plan = utf8_log ? StretchPlan{} : plan_stretches(log_fd, kForumStretchSize, kMostForumHelpers);
  ForumOutcome outcome = plan.helpers > 0 ? convert_forum_log_in_parallel(run, plan)
                                          : convert_forum_log(run, SkipPolicy::plain_lines);
  if (utf8.replaced() > 0) err.format(kUtf8LogReplaced, utf8.replaced(), args[0]);
  log.close();
  if (outcome.ended()) return outcome;
  if (int e = cards.close()) return failed(ForumEnd::write_failed, e);
  return card_file_failed(card.finish(), args[1]);
}

}  // namespace

int run_forumcard(std::span<const char* const> args, OutputStream& err) {
  return run_reported(err, [&] { return run_steps(args, err); }, failed(ForumEnd::read_failed, ENOMEM),
                      report_forumcard_outcome);
}

}  // namespace forumcard
