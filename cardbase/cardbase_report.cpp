/*
 * Fills in the texts of messages.h and flushes what goes to the error stream, so that a message is
 * out before the run goes on or stops. AddStatus writes through the same Report, so its status
 * line and the messages share one terminal line, and drawn_ tells whether that line must be
 * cleared first. Cards are counted as they are told, the line is drawn as blocks are read, and
 * finish() ends it.
 */
#include "cardbase/cardbase_report.h"

#include <cstring>

#include "cardbase/messages.h"
#include "cardbase/sqlite.h"
#include "common/help_version.h"
#include "common/files.h"
#include "common/terminal_text.h"


namespace cardbase {

// Settled once, from the error stream: sending the standard output to a file does not stop the
// status line.
Report::Report(TextOutput& err) : err_(err), terminal_(is_terminal(err.fd())) {}

// ready returns before anything is written; the other ends write one message, then share the flush
// and the failure status below.
int Report::options(const ParsedOptions& parsed) {
  const std::string& c = parsed.culprit;
  switch (parsed.end) {
    case OptionsEnd::ready: return kSuccess;
    case OptionsEnd::usage: err_.say(kUsage); break;
    case OptionsEnd::unknown_command: err_.say(kUnknownCommand, {c}); break;
    case OptionsEnd::unknown_option: err_.say(kUnknownOption, {c}); break;
    case OptionsEnd::missing_value: err_.say(kMissingValue, {c}); break;
    case OptionsEnd::missing_archive: err_.say(kMissingArchive); break;
    case OptionsEnd::missing_card_files: err_.say(kMissingCardFiles); break;
    case OptionsEnd::missing_number: err_.say(kMissingNumber, {c}); break;
    case OptionsEnd::too_many_numbers: err_.say(kTooManyNumbers); break;
    case OptionsEnd::not_a_number: err_.say(kNotANumber, {c}); break;
    case OptionsEnd::not_a_limit: err_.say(kNotALimit, {c}); break;
    case OptionsEnd::not_a_date: err_.say(kNotADate, {c}); break;
    case OptionsEnd::not_a_kind: err_.say(kNotAKind, {c}); break;
    case OptionsEnd::export_form: err_.say(kExportForm); break;
  }
  err_.flush();
  return kFailure;
}

void Report::help(TextOutput& out) { out.say(kHelp); }

void Report::version(TextOutput& out) {
  write_version_line(out.stream(), {"cardbase", kToolVersion, nullptr, kFailure});
  // The SQLite it runs on: which one decides what the search can do.
  out.say(kSqliteVersion, {sqlite_version()});
}

void Report::cannot_open_archive(const std::string& archive, const std::string& why) {
  err_.say(kCannotOpenArchive, {archive, why}).flush();
}

void Report::archive_state(const std::string& archive, const ArchiveState& state) {
  if (state.check == ArchiveCheck::not_an_archive) err_.say(kNotAnArchive, {archive});
  if (state.check == ArchiveCheck::newer) {
    err_.say(kNewerArchive, {archive, std::to_string(state.version), std::to_string(kSchemaVersion)});
  }
  err_.flush();
}

void Report::archive_error(const std::string& archive, const std::string& why) {
  err_.say(kArchiveError, {archive, why}).flush();
}

void Report::waiting(const std::string& archive) {
  if (terminal_) err_.say(kWaiting, {archive}).flush();
}

void Report::cannot_open(const std::string& name, int error) {
  err_.say(kCannotOpen, {name, std::strerror(error)}).flush();
}

void Report::cannot_read(const std::string& name, int error) {
  err_.say(kCannotRead, {name, std::strerror(error)}).flush();
}

void Report::not_a_card_file(const std::string& name) { err_.say(kNotACardFile, {name}).flush(); }

void Report::add_totals(const AddCounts& t) {
  err_.say(kAddTotals, {std::to_string(t.added), std::to_string(t.already_there), std::to_string(t.left_out)});
  err_.flush();
}

void Report::no_such_card(std::int64_t number, const std::string& archive) {
  err_.say(kNoSuchCard, {std::to_string(number), archive}).flush();
}

void Report::not_a_message(std::int64_t number) { err_.say(kNotAMessage, {std::to_string(number)}).flush(); }

void Report::cannot_write(const std::string& name, int error) {
  err_.say(kCannotWrite, {name, std::strerror(error)}).flush();
}

void Report::output_is_archive(const std::string& name) { err_.say(kOutputIsArchive, {name}).flush(); }

void Report::not_card_output(const std::string& name) { err_.say(kNotCardOutput, {name}).flush(); }

// name_ is a reference, so the name must outlive this object. The size is asked for at a terminal
// only, where the share of the file read is shown.
AddStatus::AddStatus(Report& report, const std::string& name, int fd) : report_(report), name_(name) {
  if (report_.at_terminal()) regular_file_size(fd, size_);
}

// The fate makes no difference here: the line shows one count, and add_totals tells the fates
// apart.
void AddStatus::card(CardFate) { ++cards_; }

void AddStatus::read_to(uint64_t offset) {
  // No line until the first card: a file refused at its start shows none.
  if (report_.at_terminal() && cards_ > 0 && pace_.due(offset)) draw(offset);
}

// No newline, so that the next draw's carriage return writes over it. With a size of 0 there is no
// share to work out.
void AddStatus::draw(uint64_t offset) {
  report_.stream().say(kAddStatus, {name_, std::to_string(cards_)});
  if (size_ != 0) report_.stream().say(kAddShare, {std::to_string(percent_read(offset, size_))});
  report_.stream().flush();
  drawn_ = true;
}

// The status line is cleared so that the message starts on an empty line; the next draw puts it
// back below.
void AddStatus::broken_card(std::size_t line, bool too_long) {
  if (drawn_) report_.stream().say(kStatusClear);
  drawn_ = false;
  report_.stream().say(too_long ? kCardTooLong : kCardWithoutEnd, {name_, std::to_string(line)}).flush();
}

// Runs from the destructor too; setting cards_ to 0 makes a second call write nothing. A short
// file whose line was never due still gets its closing line.
void AddStatus::finish() {
  if (!report_.at_terminal() || cards_ == 0) {
    if (drawn_) report_.stream().say(kStatusClear).flush();
    drawn_ = false;
    return;
  }
  report_.stream().say(kAddStatusEnd, {name_, std::to_string(cards_)}).flush();
  drawn_ = false;
  cards_ = 0;
}

}  // namespace cardbase
