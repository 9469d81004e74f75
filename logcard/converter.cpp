#include "logcard/converter.h"

#include <cerrno>
#include <new>
#include <vector>

#include "cardfile/card_file.h"
#include "common/files.h"
#include "common/input_stream.h"
#include "common/log_head.h"
#include "common/report.h"
#include "common/terminal_text.h"
#include "common/utf8_log.h"
#include "logcard/line_loop.h"
#include "logcard/logcard_report.h"
#include "logcard/messages.h"
#include "logcard/options.h"
#include "logcard/parallel.h"

namespace logcard {

namespace {

LogcardOutcome failed(LogcardEnd end, int error) { return {end, error, {}, 0}; }

// A card file step that failed, as the run's outcome.
LogcardOutcome card_file_failed(const CardFileResult& r, const char* card_name) {
  switch (r.end) {
    case CardFileEnd::ready:
      break;
    case CardFileEnd::cannot_open:
      return failed(LogcardEnd::output_open, r.error);
    case CardFileEnd::not_a_card_file:
      return {LogcardEnd::not_a_card_file, 0, card_name, 0};
    case CardFileEnd::cannot_write:
      return failed(LogcardEnd::write_failed, r.error);
  }
  return {};
}

// The inputs that a card file must not be, besides the log.
std::vector<const char*> list_names(const LogcardOptions& o) {
  std::vector<const char*> names;
  if (o.handle_list) names.push_back(o.handle_list_name.c_str());
  if (o.forum_list) names.push_back(o.forum_list_name.c_str());
  return names;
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

LogcardOutcome end_run(LogcardRun& run, CardFile& card, const char* card_name, OutputStream& err) {
  run.own_tables = LookupTables{};
  run.in.close();
  if (int e = run.out.close()) return failed(LogcardEnd::write_failed, e);
  CardFileResult placed = card.finish();
  if (!placed.ok()) return card_file_failed(placed, card_name);
  const MessageState& msg = run.msg;
  if (msg.message_count != 0) err.format(kMessageSummary, msg.message_count);
  if (msg.mail_count != 0) err.format(kMailSummary, msg.mail_count);
  return {};
}

// Streams close as it returns, and then the card file: what a failed run
// leaves is the card file's step to say. The outcome is reported after that.
LogcardOutcome run_with_files(std::span<const char* const> args, OutputStream& err) {
  if (args.size() < 2) return {LogcardEnd::too_few_arguments, 0, {}, 0};
  const char* log_name = args[0];
  const char* card_name = args[1];

  int log_fd = open_for_reading(log_name);
  if (log_fd < 0) return failed(LogcardEnd::input_open, errno);
  InputStream in(log_fd, StreamMode::text);

  CardFile card;
  CardFileResult step = card.open(card_name);
  LogcardOptions options;
  if (step.ok()) {
    take_options(args, options, parse_option, print_usage, err);
    step = card.refuse_inputs(log_fd, list_names(options));
  }
  if (step.ok()) step = card.begin();
  if (!step.ok()) return card_file_failed(step, card_name);
  OutputStream out(card.fd(), StreamMode::text, OutputStream::kFileBlockSize, false);

  // At a terminal the marks give way to a status line, decided once a run;
  // elsewhere they go out as they come.
  const bool status_line = is_terminal(err.fd());
  OutputStream no_marks(-1, StreamMode::text, 16, false);
  LogcardRun run(in, out, status_line ? no_marks : err);
  run.options = std::move(options);
  LogcardOutcome loaded = load_tables(run);
  if (loaded.end != LogcardEnd::done) return loaded;
  print_banner(err);
  // A log in UTF-8 is read converted, by the loop alone: the helpers' stretches
  // are cut at offsets of the file as it is.
  Utf8LogConversion utf8;
  bool utf8_log = log_looks_like_utf8(in);
  if (utf8_log) {
    err.format(kUtf8LogConverted, log_name);
    in.read_through(utf8);
  }

  StretchPlan plan = utf8_log ? StretchPlan{} : plan_stretches(log_fd, kLogStretchSize, kMostLogHelpers);
  uint64_t log_size = 0;
  if (status_line) regular_file_size(log_fd, log_size);
  StatusLine status(err, run.msg, log_size);
  if (status_line) in.tell_reads_to(status);
  ParallelOutcome outcome;
  if (plan.helpers > 0) {
    outcome = convert_log_in_parallel(run, plan, status_line ? &status : nullptr);
  } else {
    outcome.stop = convert_log(run, SkipPolicy::plain_lines);
    outcome.read_error = in.error();
  }
  if (status_line) status.finish();
  if (utf8.replaced() > 0) {
    if (run.msg.message_count != 0 || run.msg.mail_count != 0) err.write("\n");  // after the marks
    err.format(kUtf8LogReplaced, utf8.replaced(), log_name);
  }
  switch (outcome.stop) {
    case Stop::read_failed:
      return failed(LogcardEnd::processing, outcome.read_error);
    case Stop::write_failed:
      return failed(LogcardEnd::write_failed, out.error());
    case Stop::none:
      break;
  }
  return end_run(run, card, card_name, err);
}

}  // namespace

int run_logcard(std::span<const char* const> args, OutputStream& err) {
  return run_reported(err, [&] { return run_with_files(args, err); }, failed(LogcardEnd::processing, ENOMEM),
                      report_logcard_outcome);
}

}  // namespace logcard
