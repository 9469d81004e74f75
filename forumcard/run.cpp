#include "run.h"

#include <cerrno>
#include <new>

#include "card_file_head.h"
#include "cleanup_signals.h"
#include "files.h"
#include "forum_run.h"
#include "index_line.h"
#include "messages.h"
#include "options.h"
#include "parallel.h"
#include "report.h"
#include "sysio.h"

using namespace forumcard_text;

namespace {

constexpr int kUsageStatus = 255;  // -1 as the shell sees it
constexpr int kInputOpenStatus = 1;
constexpr int kOutputStatus = 2;  // the card file cannot be created or written
constexpr int kReadStatus = 3;

// The failure reports of the run, each in the perror form; returns the exit
// status that goes with it.
int fatal_error(OutputStream& err, int code, int errnum) {
  const char* message = code == kInputOpenStatus ? kCantOpenInput
                        : code == kOutputStatus  ? kCantOpenOutput
                                                 : kErrorProcessing;
  perror_form(err, message, errnum);
  return code;
}

int write_failure(OutputStream& err, int errnum) {
  perror_form(err, kCantWriteOutput, errnum);
  return kOutputStatus;
}

// A log or some other file named as the card file by a slip is refused
// before it is emptied. Returns 0 or the status, reported.
int refuse_foreign_card_file(OutputStream& err, int card_fd, const char* path) {
  CardHeadCheck head = check_card_file_head(card_fd, path);
  if (head.verdict == CardHead::unreadable) return fatal_error(err, kOutputStatus, head.error);
  if (head.verdict == CardHead::accepted) return 0;
  err.format(kNotACardFile, kCantOpenOutput, path);
  return kOutputStatus;
}

// Opens the card file without emptying it, so that a card file that is the
// log itself, under any name, is refused before a byte of it is lost (and so
// is one that cannot be told apart from the log, and one that holds no cards).
// Returns the descriptor, or -1 with the run's status in `status`, reported.
int open_card_file(const char* path, int log_fd, OutputStream& err, int& status) {
  int fd = open_for_writing(path);
  if (fd < 0) {
    status = fatal_error(err, kOutputStatus, errno);
    return -1;
  }
  int error = check_not_same_file(fd, log_fd);
  if (error == 0) status = refuse_foreign_card_file(err, fd, path);
  if (error == 0 && status == 0 && empty_file(fd) != 0) error = errno;
  if (error == 0 && status == 0) return fd;
  sys::close(fd);
  if (error != 0) status = fatal_error(err, kOutputStatus, error);
  return -1;
}

// The fast path: lines that cannot be index lines are passed over without a
// line read (see InputStream::take_plain_lines); only lines that begin with a
// byte an index line can begin with, and the odd long or LF-only line, are
// read and looked at.
void skip_plain_lines(ForumRun& run) {
  if (!run.line_by_line) run.log.take_plain_lines(index_line_stops());
}

}  // namespace

int report_read_failure(OutputStream& err, int errnum) { return fatal_error(err, kReadStatus, errnum); }
int report_write_failure(OutputStream& err, int errnum) { return write_failure(err, errnum); }

int convert_forum_log(ForumRun& run) {
  LineBuffer line;
  for (;;) {
    skip_plain_lines(run);
    if (!run.log.read_line(line)) break;
    process_index_line(run, line);
    if (run.cards.failed()) return write_failure(run.err, run.cards.error());
  }
  if (run.log.at_end()) return 0;
  return fatal_error(run.err, kReadStatus, run.log.error() ? run.log.error() : EIO);
}

namespace {

int run_steps(std::span<const char* const> args, OutputStream& err) {
  if (args.size() < 2) {
    print_usage(err);
    return kUsageStatus;
  }
  int log_fd = open_for_reading(args[0]);
  if (log_fd < 0) return fatal_error(err, kInputOpenStatus, errno);
  InputStream log(log_fd, StreamMode::text);
  int status = 0;
  int card_fd = open_card_file(args[1], log_fd, err, status);
  if (card_fd < 0) return status;
  // Cleared only once the card file is closed, as `cards` goes before it;
  // an interrupted run leaves no card group cut short.
  RemovalOnSignal unfinished(RemovalSlot::card_file);
  unfinished.arm(args[1]);
  OutputStream cards(card_fd, StreamMode::text);

  ForumRun run{log, cards, err, {}, {}};
  // The first two arguments are file names even when they begin with "/",
  // as every absolute path does.
  for (const char* arg : args.subspan(2)) {
    if (arg[0] == '/') parse_option(run.options, arg, err);
  }
  write_banner(err);
  err.flush();  // seen at once, however long the log takes

  ForumPlan plan = plan_forum_conversion(log_fd);
  status = plan.helpers > 0 ? convert_forum_log_in_parallel(run, log_fd, plan) : convert_forum_log(run);
  log.close();
  int close_error = cards.close();
  if (status == 0 && close_error != 0) status = write_failure(err, close_error);
  return status;
}

}  // namespace

int run_forumcard(std::span<const char* const> args, OutputStream& err) {
  int status;
  try {
    status = run_steps(args, err);
  } catch (const std::bad_alloc&) {
    // A stream without a buffer; the files are closed as the run unwound.
    status = fatal_error(err, kReadStatus, ENOMEM);
  }
  err.flush();
  return status;
}
