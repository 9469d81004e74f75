#include "forumcard/run.h"

#include <cerrno>
#include <new>

#include "cardfile/card_file_head.h"
#include "common/cleanup_signals.h"
#include "common/files.h"
#include "common/log_head.h"
#include "common/sysio.h"
#include "forumcard/forum_run.h"
#include "forumcard/index_line.h"
#include "forumcard/messages.h"
#include "forumcard/options.h"
#include "forumcard/parallel.h"
#include "forumcard/title_cards.h"

namespace forumcard {

using namespace forumcard_text;

namespace {

ForumOutcome failed(ForumEnd end, int error) { return {end, error, {}}; }

// A log or some other file named as the card file by a slip is refused
// before it is emptied.
ForumOutcome refuse_foreign_card_file(int card_fd, const char* path) {
  CardHeadCheck head = check_card_file_head(card_fd, path);
  if (head.verdict == CardHead::unreadable) return failed(ForumEnd::output_open, head.error);
  if (head.verdict == CardHead::accepted) return {};
  return {ForumEnd::not_a_card_file, 0, path};
}

// Opens the card file without emptying it, so that a card file that is the
// log itself, under any name, is refused before a byte of it is lost (and so
// is one that cannot be told apart from the log, and one that holds no cards).
// Returns the descriptor, or -1 with the run's outcome in `outcome`.
int open_card_file(const char* path, int log_fd, ForumOutcome& outcome) {
  int fd = open_for_writing(path);
  if (fd < 0) {
    outcome = failed(ForumEnd::output_open, errno);
    return -1;
  }
  int error = check_not_same_file(fd, log_fd);
  if (error == 0) outcome = refuse_foreign_card_file(fd, path);
  if (error == 0 && !outcome.ended() && empty_file(fd) != 0) error = errno;
  if (error == 0 && !outcome.ended()) return fd;
  sys::close(fd);
  if (error != 0) outcome = failed(ForumEnd::output_open, error);
  return -1;
}

// The fast path: lines that cannot be index lines are passed over without a
// line read (see InputStream::take_plain_lines); only lines that begin with a
// byte an index line can begin with, and the odd long or LF-only line, are
// read and looked at.
void skip_plain_lines(ForumRun& run) {
  if (!run.line_by_line) run.in.take_plain_lines(index_line_stops());
}

}  // namespace

ForumOutcome convert_forum_log(ForumRun& run) {
  LineBuffer line;
  for (;;) {
    skip_plain_lines(run);
    if (!run.in.read_line(line)) break;
    if (cut_index_line(line.text, run.index)) write_card_group(run);
    if (run.out.failed()) return failed(ForumEnd::write_failed, run.out.error());
  }
  if (run.in.at_end()) return {};
  return failed(ForumEnd::read_failed, run.in.error() ? run.in.error() : EIO);
}

namespace {

// Streams close as it returns; the outcome is reported after that.
ForumOutcome run_steps(std::span<const char* const> args, OutputStream& err) {
  if (args.size() < 2) return {ForumEnd::too_few_arguments, 0, {}};
  int log_fd = open_for_reading(args[0]);
  if (log_fd < 0) return failed(ForumEnd::input_open, errno);
  InputStream log(log_fd, StreamMode::text);
  ForumOutcome outcome;
  int card_fd = open_card_file(args[1], log_fd, outcome);
  if (card_fd < 0) return outcome;
  // Cleared only once the card file is closed, as `cards` goes before it;
  // an interrupted run leaves no card group cut short.
  RemovalOnSignal unfinished(RemovalSlot::card_file);
  unfinished.arm(args[1]);
  OutputStream cards(card_fd, StreamMode::text, OutputStream::kFileBlockSize);

  ForumRun run{log, cards, {}, {}};
  take_options(args, run.options, parse_option, print_usage, err);
  print_banner(err);
  if (log_looks_like_utf8(log)) err.format(kUtf8LogWarning, args[0]);
  err.flush();  // seen at once, however long the log takes

  StretchPlan plan = plan_stretches(log_fd, kForumStretchSize, kMostForumHelpers);
  outcome = plan.helpers > 0 ? convert_forum_log_in_parallel(run, plan) : convert_forum_log(run);
  log.close();
  int close_error = cards.close();
  unfinished.disarm();
  if (!outcome.ended() && close_error != 0) outcome = failed(ForumEnd::write_failed, close_error);
  return outcome;
}

}  // namespace

int run_forumcard(std::span<const char* const> args, OutputStream& err) {
  ForumOutcome outcome;
  try {
    outcome = run_steps(args, err);
  } catch (const std::bad_alloc&) {
    // A stream without a buffer; the files are closed as the run unwound.
    outcome = failed(ForumEnd::read_failed, ENOMEM);
  }
  int status = report_forumcard_outcome(err, outcome);
  err.flush();
  return status;
}

}  // namespace forumcard
