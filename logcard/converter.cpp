#include "converter.h"

#include <fcntl.h>

#include <cerrno>
#include <new>

#include "card_file_head.h"
#include "cleanup_signals.h"
#include "files.h"
#include "input_stream.h"
#include "message_card.h"
#include "messages.h"
#include "options.h"
#include "parallel.h"
#include "recognizers.h"
#include "report.h"
#include "sysio.h"

namespace {

// The error routine's codes, which are the run's exit statuses.
enum FatalCode { kInputOpen = 1, kOutputOpen = 2, kProcessing = 3, kOptionOpen = 4 };
constexpr int kTooFewArguments = 255;
constexpr int kWriteFailed = 2;

// Writes the code's message in the perror form; the caller returns the code
// as the status. Streams close as the run function returns, so what the card
// file got stays there.
int fatal_error(OutputStream& err, int code, int errnum) {
  static const char* const messages[] = {nullptr, kCantOpenInput, kCantOpenOutput, kErrorProcessing,
                                         kCantOpenOption};
  perror_form(err, messages[code], errnum);
  return code;
}

int write_failure(OutputStream& err, int errnum) {
  perror_form(err, kCantWriteOutput, errnum);
  return kWriteFailed;
}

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
// before it is emptied. Returns 0 or the status, reported.
int refuse_foreign_card_file(OutputStream& err, int card_fd, const char* card_name) {
  CardHeadCheck head = check_card_file_head(card_fd, card_name);
  if (head.verdict == CardHead::unreadable) return fatal_error(err, kOutputOpen, head.error);
  if (head.verdict == CardHead::accepted) return 0;
  err.format(kNotACardFile, kCantOpenOutput, card_name);
  return kOutputOpen;
}

// Returns 0, or the error routine's code for a list that could not be read.
int load_table(Run& run, const std::string& name, LookupTable& table) {
  LoadResult r = load_lookup_file(name.c_str(), table);
  if (r.status == LoadStatus::cannot_open) return fatal_error(run.err, kOptionOpen, r.error);
  if (r.status == LoadStatus::read_failed) return fatal_error(run.err, kInputOpen, r.error);
  return 0;  // a table that ran out of memory stays empty, without a word
}

int load_tables(Run& run) {
  const LogcardOptions& o = run.options;
  if (o.handle_list) {
    if (int code = load_table(run, o.handle_list_name, run.own_tables.handles)) return code;
  }
  if (o.forum_list) {
    if (int code = load_table(run, o.forum_list_name, run.own_tables.forums)) return code;
  }
  return 0;
}

int end_run(Run& run, const char* card_name) {
  run.own_tables = LookupTables{};
  run.in.close();
  if (run.out.close() != 0) return write_failure(run.err, run.out.error());
  const MessageState& msg = run.msg;
  // A run that converted nothing leaves no card file, but a device named as
  // the card file is never removed.
  if (msg.message_count == 0 && msg.mail_count == 0 && is_regular_file(card_name)) remove_file(card_name);
  if (msg.message_count != 0) run.err.format(kMessageSummary, msg.message_count);
  if (msg.mail_count != 0) run.err.format(kMailSummary, msg.mail_count);
  return 0;
}

int run_with_files(int argc, const char* const argv[], OutputStream& err) {
  if (argc < 3) {
    print_usage(err);
    return kTooFewArguments;
  }
  const char* log_name = argv[1];
  const char* card_name = argv[2];

  int log_fd = open_for_reading(log_name);
  if (log_fd < 0) return fatal_error(err, kInputOpen, errno);
  InputStream in(log_fd, StreamMode::text);

  // The card file is created now but emptied only once it is known not to
  // be one of the inputs.
  bool card_created = false;
  int card_fd = open_card_file(card_name, card_created);
  if (card_fd < 0) return fatal_error(err, kOutputOpen, errno);
  // Cleared only once the card file is closed, as `out` goes before it.
  RemovalOnSignal unfinished(RemovalSlot::card_file);
  OutputStream out(card_fd, StreamMode::text);

  Run run(in, out, err);
  // The first two arguments are the file names, whatever they hold: an
  // absolute path begins with "/" too.
  for (int i = 3; i < argc; ++i) {
    if (argv[i][0] == '/') parse_option(run.options, argv[i], err);
  }

  if (int e = check_card_is_no_input(log_fd, card_fd, run.options)) {
    out.close();
    if (card_created) remove_file(card_name);  // it is ours and empty
    return fatal_error(err, kOutputOpen, e);
  }
  if (int code = refuse_foreign_card_file(err, card_fd, card_name)) return code;
  if (empty_file(card_fd) != 0) return fatal_error(err, kOutputOpen, errno);
  unfinished.arm(card_name);  // an interrupted run leaves no card cut short

  if (int code = load_tables(run)) return code;
  print_banner(err);

  ParallelPlan plan = plan_parallel(log_fd);
  ParallelOutcome outcome;
  if (plan.helpers > 0) {
    outcome = convert_log_in_parallel(run, log_fd, plan);
  } else {
    outcome.stop = convert_log(run);
    outcome.read_error = in.error();
  }
  switch (outcome.stop) {
    case Stop::read_failed:
      return fatal_error(err, kProcessing, outcome.read_error);
    case Stop::write_failed:
      return write_failure(err, out.error());
    case Stop::none:
      break;
  }
  return end_run(run, card_name);
}

// Notes the place where the loop is about to look for a header, when it
// converts a stretch; true when the stretch ends there. A "Note " line that
// ended the last body is such a place too: it is looked at as if read anew.
bool stretch_ends_here(Run& run) {
  Stretch* stretch = run.stretch;
  if (!stretch) return false;
  const MessageState& msg = run.msg;
  bool pending = msg.pending_header;
  uint64_t place = pending ? run.in.piece_offset() : run.in.tell();
  bool line_start = pending ? run.in.piece_began_line() : run.in.at_line_start();
  if (line_start && place >= stretch->end) {
    stretch->stopped_at = place;
    stretch->reached_end = true;
    return true;
  }
  if (!stretch->note_places) return false;
  std::vector<LoopPlace>& places = stretch->places;
  if (!places.empty() && places.back().message_count == msg.message_count &&
      places.back().mail_count == msg.mail_count) {
    places.back().to = place;  // no card since
  } else if (places.size() < Stretch::kMaxPlaces) {
    places.push_back({place, place, run.out.contents().size(), run.err.contents().size(), msg.message_count,
                      msg.mail_count});
  }
  return false;
}

}  // namespace

Stop convert_log(Run& run) {
  MessageState& msg = run.msg;
  for (;;) {
    if (stretch_ends_here(run)) return Stop::none;
    if (msg.pending_header) {
      msg.pending_header = false;  // the line that ended the last body opens this card
    } else {
      // The fast path between messages: lines that cannot be a header are
      // passed over without a line read (see InputStream::take_plain_lines).
      if (!run.line_by_line) {
        run.in.take_plain_lines(header_line_stops());
        if (stretch_ends_here(run)) return Stop::none;
      }
      if (!run.in.read_line(msg.current)) return run.in.failed() ? Stop::read_failed : Stop::none;
    }
    write_message_card(run);
    if (run.stop != Stop::none) return run.stop;
  }
}

int run_logcard(int argc, const char* const argv[], OutputStream& err) {
  int status;
  try {
    status = run_with_files(argc, argv, err);
  } catch (const std::bad_alloc&) {
    // A stream without a buffer; the files are closed as the run unwound.
    status = fatal_error(err, kProcessing, ENOMEM);
  }
  err.flush();
  return status;
}
