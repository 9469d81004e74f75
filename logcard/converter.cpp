#include "logcard/converter.h"

#include <fcntl.h>

#include <cerrno>
#include <new>

#include "cardfile/card_file_head.h"
#include "common/cleanup_signals.h"
#include "common/files.h"
#include "common/input_stream.h"
#include "common/log_head.h"
#include "common/sysio.h"
#include "logcard/logcard_report.h"
#include "logcard/message_card.h"
#include "logcard/messages.h"
#include "logcard/options.h"
#include "logcard/parallel.h"
#include "logcard/recognizers.h"

namespace logcard {

namespace {

LogcardOutcome failed(LogcardEnd end, int error) { return {end, error, {}, 0}; }

// Opens the card file for writing without emptying it; `created` tells
// whether this run made it, and so may remove it again.
int open_card_file(const char* path, bool& created) {
  int fd = sys::open(path, O_WRONLY | O_CREAT | O_EXCL, 0666);
  created = fd >= 0;
  if (fd >= 0 || errno != EEXIST) return fd;
  return open_for_writing(path);
}

// Emptying the card file would destroy the log or a lookup list it names.
// Returns 0, EINVAL when it is one of them, or the errno of a check that
// failed: then it cannot be told, and the card file is left alone.
int check_card_is_no_input(int log_fd, int card_fd, const LogcardOptions& o) {
  if (int e = check_not_same_file(card_fd, log_fd)) return e;
  if (o.handle_list) {
    if (int e = check_not_same_file(card_fd, o.handle_list_name.c_str())) return e;
  }
  if (o.forum_list) {
    if (int e = check_not_same_file(card_fd, o.forum_list_name.c_str())) return e;
  }
  return 0;
}

// A log or some other file named as the card file by mistake is refused
// before it is emptied.
LogcardOutcome refuse_foreign_card_file(int card_fd, const char* card_name) {
  CardHeadCheck head = check_card_file_head(card_fd, card_name);
  if (head.verdict == CardHead::unreadable) return failed(LogcardEnd::output_open, head.error);
  if (head.verdict == CardHead::accepted) return {};
  return {LogcardEnd::not_a_card_file, 0, card_name, 0};
}

// Ends the run for a list that could not be read.
LogcardOutcome load_table(const std::string& name, LookupTable& table) {
  LoadResult r = load_lookup_file(name.c_str(), table);
  if (r.status == LoadStatus::cannot_open) return failed(LogcardEnd::option_open, r.error);
  if (r.status == LoadStatus::read_failed) return failed(LogcardEnd::input_open, r.error);
  if (r.status == LoadStatus::no_shift_jis_form) return {LogcardEnd::no_shift_jis_form, 0, name, r.line};
  return {};  // a table that ran out of memory stays empty, without a word
}

LogcardOutcome load_tables(LogcardRun& run) {
  const LogcardOptions& o = run.options;
  if (o.handle_list) {
    LogcardOutcome loaded = load_table(o.handle_list_name, run.own_tables.handles);
    if (loaded.end != LogcardEnd::done) return loaded;
  }
  if (o.forum_list) return load_table(o.forum_list_name, run.own_tables.forums);
  return {};
}

LogcardOutcome end_run(LogcardRun& run, const char* card_name, RemovalOnSignal& unfinished) {
  run.own_tables = LookupTables{};
  run.in.close();
  int close_error = run.out.close();
  unfinished.disarm();
  if (close_error != 0) return failed(LogcardEnd::write_failed, close_error);
  const MessageState& msg = run.msg;
  // A run that converted nothing leaves no card file, but a device named as
  // the card file is never removed.
  if (msg.message_count == 0 && msg.mail_count == 0 && is_regular_file(card_name)) remove_file(card_name);
  if (msg.message_count != 0) run.err.format(kMessageSummary, msg.message_count);
  if (msg.mail_count != 0) run.err.format(kMailSummary, msg.mail_count);
  return {};
}

// Streams close as it returns, so what the card file got stays there; the
// outcome is reported after that.
LogcardOutcome run_with_files(std::span<const char* const> args, OutputStream& err) {
  if (args.size() < 2) return {LogcardEnd::too_few_arguments, 0, {}, 0};
  const char* log_name = args[0];
  const char* card_name = args[1];

  int log_fd = open_for_reading(log_name);
  if (log_fd < 0) return failed(LogcardEnd::input_open, errno);
  InputStream in(log_fd, StreamMode::text);

  // The card file is created now but emptied only once it is known not to
  // be one of the inputs.
  bool card_created = false;
  int card_fd = open_card_file(card_name, card_created);
  if (card_fd < 0) return failed(LogcardEnd::output_open, errno);
  // Cleared only once the card file is closed, as `out` goes before it.
  RemovalOnSignal unfinished(RemovalSlot::card_file);
  OutputStream out(card_fd, StreamMode::text, OutputStream::kFileBlockSize);

  LogcardRun run(in, out, err);
  take_options(args, run.options, parse_option, print_usage, err);

  if (int e = check_card_is_no_input(log_fd, card_fd, run.options)) {
    out.close();
    if (card_created) remove_file(card_name);  // it is ours and empty
    return failed(LogcardEnd::output_open, e);
  }
  LogcardOutcome refused = refuse_foreign_card_file(card_fd, card_name);
  if (refused.end != LogcardEnd::done) return refused;
  if (empty_file(card_fd) != 0) return failed(LogcardEnd::output_open, errno);
  unfinished.arm(card_name);  // an interrupted run leaves no card cut short

  LogcardOutcome loaded = load_tables(run);
  if (loaded.end != LogcardEnd::done) return loaded;
  print_banner(err);
  if (log_looks_like_utf8(in)) err.format(kUtf8LogWarning, log_name);

  StretchPlan plan = plan_stretches(log_fd, kLogStretchSize, kMostLogHelpers);
  ParallelOutcome outcome;
  if (plan.helpers > 0) {
    outcome = convert_log_in_parallel(run, plan);
  } else {
    outcome.stop = convert_log(run);
    outcome.read_error = in.error();
  }
  switch (outcome.stop) {
    case Stop::read_failed:
      return failed(LogcardEnd::processing, outcome.read_error);
    case Stop::write_failed:
      return failed(LogcardEnd::write_failed, out.error());
    case Stop::none:
      break;
  }
  return end_run(run, card_name, unfinished);
}

bool stops_here(const LogcardRun& run) {
  return run.header_places && run.header_places->stop_here(run);
}

}  // namespace

Stop convert_log(LogcardRun& run) {
  MessageState& msg = run.msg;
  for (;;) {
    if (stops_here(run)) return Stop::none;
    if (msg.pending_header) {
      msg.pending_header = false;  // the line that ended the last body opens this card
    } else {
      // The fast path between messages: lines that cannot be a header are
      // passed over without a line read (see InputStream::take_plain_lines).
      if (!run.line_by_line) {
        run.in.take_plain_lines(header_line_stops());
        if (stops_here(run)) return Stop::none;
      }
      if (!run.in.read_line(msg.current)) return run.in.failed() ? Stop::read_failed : Stop::none;
    }
    write_message_card(run);
    if (run.stop != Stop::none) return run.stop;
  }
}

int run_logcard(std::span<const char* const> args, OutputStream& err) {
  LogcardOutcome outcome;
  try {
    outcome = run_with_files(args, err);
  } catch (const std::bad_alloc&) {
    // A stream without a buffer; the files are closed as the run unwound.
    outcome = failed(LogcardEnd::processing, ENOMEM);
  }
  int status = report_logcard_outcome(err, outcome);
  err.flush();
  return status;
}

}  // namespace logcard
