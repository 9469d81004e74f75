/*
 * Carries out one command: the arguments are parsed, the archive is opened and checked, the
 * command runs on it, and the exit status comes back up. Faulty arguments, help and version end
 * the run before the archive is opened. Listings write each card as select_cards hands it over,
 * while thread collects its cards first. SqliteError is caught around the opening, around each
 * file of an add and, for the rest, in run_cardbase. Output is closed with its result checked, so
 * that a listing cut short by a full disk does not count as success.
 */
#include "cardbase/run.h"

#include <cerrno>
#include <memory>

#include "cardbase/card_format.h"
#include "cardbase/card_query.h"
#include "cardbase/card_store.h"
#include "cardbase/cardbase_report.h"
#include "cardbase/options.h"
#include "cardbase/schema.h"
#include "cardbase/sqlite.h"
#include "cardfile/card_file.h"
#include "common/files.h"
#include "common/sysio.h"

namespace cardbase {

namespace {

constexpr int kStandardOutput = 1;

// The archive open and checked, or nothing once the report has said why not.
std::unique_ptr<Database> open_archive(const Options& o, Report& report) {
  // Only add may make the archive; a mistyped name given to another command is an error, not a new
  // empty file.
  bool create = o.command == Command::add;
  std::unique_ptr<Database> db;
  try {
    db = std::make_unique<Database>(o.archive, create ? Database::Open::create : Database::Open::existing);
    // The callback keeps references to report and o, so both must outlive the database;
    // run_cardbase declares them before it.
    db->wait_when_busy([&report, &o] { report.waiting(o.archive); });
    ArchiveState state;
    for (;;) {
      try {
        state = prepare_archive(*db, create);
        break;
      } catch (const SqliteError& e) {
        // Another add making the archive at this moment: it is waited for too.
        if (!e.busy()) throw;
        // The tries have no limit: the loop ends with success or with an error other than busy.
        pause_for_retry();
      }
    }
    if (state.check != ArchiveCheck::ready) {
      report.archive_state(o.archive, state);
      return nullptr;
    }
  } catch (const SqliteError& e) {
    report.cannot_open_archive(o.archive, e.what());
    return nullptr;
  }
  return db;
}

// The standard output closed with its result checked: a failed write fails the run.
int close_output(TextOutput& out, Report& report, int status) {
  // A failed write replaces the command's status; otherwise that status is passed on.
  if (int error = out.close()) {
    report.cannot_write("standard output", error);
    return kFailure;
  }
  return status;
}

// A file that cannot be opened or is refused marks the run as failed, and the next one is still
// tried; a database error stops the list. Totals are reported either way, as files stored earlier
// stay in.
int add(const Options& o, Database& db, Report& report, TextForm form) {
  int status = kSuccess;
  AddCounts totals;
  for (const std::string& name : o.files) {
    int fd = open_for_reading(name.c_str());
    if (fd < 0) {
      report.cannot_open(name, errno);
      status = kFailure;
      continue;
    }
    InputStream in(fd, StreamMode::binary);
    FileOutcome outcome;
    try {
      // It lives no longer than the try block: its destructor ends the status line before the
      // messages below, or that of the handler, are written.
      AddStatus status_line(report, name, fd);
      in.tell_reads_to(status_line);
      outcome = add_card_file(db, utf8_of_typed(name, form), in, status_line);
    } catch (const SqliteError& e) {
      // The file's transaction is rolled back; the next would fare no better.
      report.archive_error(o.archive, e.what());
      status = kFailure;
      break;
    }
    if (outcome.end == FileEnd::not_cards) report.not_a_card_file(name);
    if (outcome.end == FileEnd::unreadable) report.cannot_read(name, in.error());
    // Cards left out fail the run even though the file's other cards are stored.
    if (outcome.end != FileEnd::stored || outcome.counts.left_out > 0) status = kFailure;
    totals.added += outcome.counts.added;
    totals.already_there += outcome.counts.already_there;
    totals.left_out += outcome.counts.left_out;
  }
  report.add_totals(totals);
  return status;
}

int find(const Options& o, Database& db, Report& report, TextOutput& out) {
  TextOutput json(kStandardOutput, TextForm::utf8);
  // JSON is UTF-8 whatever the locale, so it gets an output of its own on the same descriptor;
  // just one of the two is written and closed.
  TextOutput& to = o.json ? json : out;
  select_cards(db, o.filter, CardOrder::newest_first, o.json ? kKeywords | kBody : kFields, [&](const CardRow& card) {
    if (o.json) {
      to.typed(card_json(card));
    } else {
      to.text(card_line(card));
    }
  });
  return close_output(to, report, kSuccess);
}

int show(const Options& o, Database& db, Report& report, TextOutput& out) {
  int status = kSuccess;
  bool first = true;
  for (std::int64_t n : o.numbers) {
    std::optional<CardRow> card = card_by_number(db, n, kKeywords | kBody);
    if (!card) {
      // Cards already shown go out first, so that the message stands in its place among them.
      out.flush();
      report.no_such_card(n, o.archive);
      status = kFailure;
      continue;
    }
    // The blank line goes between cards, not before the first one shown: if 99, 5 and 6 are asked
    // for and 99 is missing, 5 comes without it and 6 with it.
    if (!first) out.text("\n");
    first = false;
    out.text(card_details(*card));
  }
  return close_output(out, report, status);
}

int thread(const Options& o, Database& db, Report& report, TextOutput& out) {
  // parse_options lets thread through with exactly one number, so front() has one to give.
  std::int64_t n = o.numbers.front();
  std::optional<CardRow> card = card_by_number(db, n, kFields);
  if (!card) {
    report.no_such_card(n, o.archive);
    return kFailure;
  }
  std::vector<CardRow> thread = thread_of(db, *card);
  if (thread.empty()) {
    report.not_a_message(n);
    return kFailure;
  }
  for (const CardRow& c : thread) {
    // The replies under their base note.
    if (c.reply_number != 0) out.text("    ");
    out.text(card_line(c));
  }
  return close_output(out, report, kSuccess);
}

// The card file of an export taken through the card-file step of the card
// tools: the cards go into a new file that takes its name only once all are
// written, so that a failed or interrupted export leaves an earlier file as
// it was. Refused, with the report's word: the archive itself, a file that
// holds something else than cards, one that cannot be opened or checked.
bool ready_export_file(CardFile& card, const Options& o, Report& report) {
  const std::string& name = *o.cards_file;
  sys::Stat archive, output;
  // Compared as files, so another path to the archive is caught too. An output that does not exist
  // yet fails its stat and cannot be the archive.
  if (sys::stat(o.archive.c_str(), &archive) == 0 && sys::stat(name.c_str(), &output) == 0 &&
      sys::same_file(archive, output)) {
    report.output_is_archive(name);
    return false;
  }
  CardFileResult step = card.open(name.c_str());
  // Each step runs only if the one before succeeded, so step keeps the first failure for the
  // checks below.
  if (step.ok()) step = card.refuse_inputs(-1, {});
  if (step.ok()) step = card.begin();
  if (step.end == CardFileEnd::not_a_card_file) report.not_card_output(name);
  if (step.end == CardFileEnd::cannot_open) report.cannot_open(name, step.error);
  return step.ok();
}

// export --cards FILE: the stored bytes, in the order added.
int export_cards(const Options& o, Database& db, Report& report) {
  const std::string& name = *o.cards_file;
  bool standard_output = name == "-";
  CardFile card;
  if (!standard_output && !ready_export_file(card, o, report)) return kFailure;
  OutputStream cards(standard_output ? kStandardOutput : card.fd(), StreamMode::binary, OutputStream::kFileBlockSize,
                     false);
  CardFilter all = o.filter;
  select_cards(db, all, CardOrder::as_added, kBytes, [&](const CardRow& row) { cards.write(row.bytes); });
  // Closed before finish(): a write error may show up only now, and the new file must not take its
  // name then.
  int error = cards.close();
  if (error == 0 && !standard_output) {
    CardFileResult put = card.finish();
    if (!put.ok()) error = put.error;
  }
  if (error != 0) {
    report.cannot_write(standard_output ? "standard output" : name, error);
    return kFailure;
  }
  return kSuccess;
}

int export_json(const Options& o, Database& db, Report& report) {
  TextOutput json(kStandardOutput, TextForm::utf8);
  select_cards(db, o.filter, CardOrder::as_added, kKeywords | kBody, [&](const CardRow& card) { json.typed(card_json(card)); });
  return close_output(json, report, kSuccess);
}

int run_command(const Options& o, Database& db, Report& report, TextOutput& out, TextForm form) {
  switch (o.command) {
    case Command::add: return add(o, db, report, form);
    case Command::find: return find(o, db, report, out);
    case Command::show: return show(o, db, report, out);
    case Command::thread: return thread(o, db, report, out);
    case Command::export_cards: {
      int status = kSuccess;
      if (o.cards_file) status = export_cards(o, db, report);
      // When both forms are asked for, a failed card file ends the export before any JSON is
      // written.
      if (o.json && status == kSuccess) status = export_json(o, db, report);
      return status;
    }
    default: return kSuccess;
  }
}

}  // namespace

int run_cardbase(std::span<const char* const> args, TextOutput& out, TextOutput& err) {
  Report report(err);
  ParsedOptions parsed = parse_options(args, out.form());
  if (parsed.end != OptionsEnd::ready) return report.options(parsed);
  const Options& o = parsed.options;
  if (o.command == Command::help || o.command == Command::version) {
    o.command == Command::help ? report.help(out) : report.version(out);
    return close_output(out, report, kSuccess);
  }
  std::unique_ptr<Database> db = open_archive(o, report);
  if (!db) return kFailure;
  try {
    return run_command(o, *db, report, out, out.form());
  } catch (const SqliteError& e) {
    // What was written before the failure goes out ahead of the message about it.
    out.flush();
    report.archive_error(o.archive, e.what());
    return kFailure;
  }
}

}  // namespace cardbase
