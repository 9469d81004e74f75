#include "converter.h"

#include <cerrno>

#include "files.h"
#include "input_stream.h"
#include "message_card.h"
#include "messages.h"
#include "options.h"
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

bool exists(const char* path) {
  struct stat st;
  return sys::stat(path, &st) == 0;
}

// True when `path`, links followed, is the same regular file as `fd`. A file
// that does not exist is no file at all.
bool names_same_file(const char* path, int fd) {
  struct stat by_name, by_fd;
  if (sys::stat(path, &by_name) != 0 || sys::fstat(fd, &by_fd) != 0) return false;
  return S_ISREG(by_name.st_mode) && S_ISREG(by_fd.st_mode) && by_name.st_dev == by_fd.st_dev &&
         by_name.st_ino == by_fd.st_ino;
}

// Emptying the card file would destroy the log or a lookup list it names.
bool card_is_an_input(int log_fd, int card_fd, const LogcardOptions& o) {
  return same_regular_file(log_fd, card_fd) ||
         (o.handle_list && names_same_file(o.handle_list_name.c_str(), card_fd)) ||
         (o.forum_list && names_same_file(o.forum_list_name.c_str(), card_fd));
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
    if (int code = load_table(run, o.handle_list_name, run.handle_table)) return code;
  }
  if (o.forum_list) {
    if (int code = load_table(run, o.forum_list_name, run.forum_table)) return code;
  }
  return 0;
}

int end_run(Run& run, const char* card_name) {
  run.handle_table = LookupTable{};
  run.forum_table = LookupTable{};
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
  bool card_existed = exists(card_name);
  int card_fd = open_for_writing(card_name);
  if (card_fd < 0) return fatal_error(err, kOutputOpen, errno);
  OutputStream out(card_fd, StreamMode::text);

  Run run(in, out, err);
  // The first two arguments are the file names, whatever they hold: an
  // absolute path begins with "/" too.
  for (int i = 3; i < argc; ++i) {
    if (argv[i][0] == '/') parse_option(run.options, argv[i], err);
  }

  if (card_is_an_input(log_fd, card_fd, run.options)) {
    out.close();
    if (!card_existed) remove_file(card_name);  // it is ours and empty
    return fatal_error(err, kOutputOpen, EINVAL);
  }
  if (empty_file(card_fd) != 0) return fatal_error(err, kOutputOpen, errno);

  if (int code = load_tables(run)) return code;
  print_banner(err);

  switch (convert_log(run)) {
    case Stop::read_failed:
      return fatal_error(err, kProcessing, in.error());
    case Stop::write_failed:
      return write_failure(err, out.error());
    case Stop::none:
      break;
  }
  return end_run(run, card_name);
}

// The fast path between messages: lines that cannot be a header are passed
// over without a line read (see InputStream::take_plain_lines).
void skip_plain_lines(Run& run) {
  if (!run.line_by_line) run.in.take_plain_lines(header_line_stops());
}

}  // namespace

Stop convert_log(Run& run) {
  MessageState& msg = run.msg;
  for (;;) {
    if (msg.pending_header) {
      msg.pending_header = false;  // the line that ended the last body opens this card
    } else {
      skip_plain_lines(run);
      if (!run.in.read_line(msg.current)) return run.in.failed() ? Stop::read_failed : Stop::none;
    }
    write_message_card(run);
    if (run.stop != Stop::none) return run.stop;
  }
}

int run_logcard(int argc, const char* const argv[], OutputStream& err) {
  int status = run_with_files(argc, argv, err);
  err.flush();
  return status;
}
