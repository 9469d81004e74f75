#include "logcard/parallel.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

#include "common/files.h"
#include "common/input_stream.h"
#include "common/ordered_work.h"
#include "common/status_line.h"
#include "common/processors.h"
#include "logcard/line_loop.h"

namespace logcard {

namespace {

// Room for a stretch waiting to be written while its helper converts the next.
constexpr unsigned kSlotsPerHelper = 2;

// A place where the line loop is about to look at a line for a header: from
// such a place on, what the loop does depends on nothing before it. The loop
// passes through every place from `from` to `to` without writing a card;
// the sizes and counts are those of the output made before `from`.
struct LoopPlace {
  uint64_t from = 0, to = 0;
  size_t card_bytes = 0, error_bytes = 0;
  int message_count = 0, mail_count = 0;
};

// A stretch of the log converted on its own, from a line start on: its loop
// stops at the first line start from `end` on where it looks for a header,
// and notes the places it passed on the way (when asked to).
class Stretch final : public HeaderPlaceHook {
 public:
  static constexpr size_t kMaxPlaces = 64;  // enough to join up; the rest is never needed

  void begin(uint64_t end, bool note_places) {
    end_ = end;
    note_places_ = note_places;
    places_.clear();
    stopped_at_ = 0;
    reached_end_ = false;
  }

  // A "Note " line that ended the last body is such a place too: it is
  // looked at as if read anew.
  bool stop_here(const LogcardRun& run) override {
    const MessageState& msg = run.msg;
    bool pending = msg.pending_header;
    uint64_t place = pending ? run.in.piece_offset(msg.current) : run.in.tell();
    bool line_start = pending ? run.in.piece_began_line(msg.current) : run.in.at_line_start();
    if (line_start && place >= end_) {
      stopped_at_ = place;
      reached_end_ = true;
      return true;
    }
    if (note_places_) note(run, place);
    return false;
  }

  const std::vector<LoopPlace>& places() const { return places_; }
  uint64_t stopped_at() const { return stopped_at_; }  // when it reached its end
  bool reached_end() const { return reached_end_; }

 private:
  void note(const LogcardRun& run, uint64_t place) {
    const MessageState& msg = run.msg;
    if (!places_.empty() && places_.back().message_count == msg.message_count &&
        places_.back().mail_count == msg.mail_count) {
      places_.back().to = place;  // no card since
    } else if (places_.size() < kMaxPlaces) {
      places_.push_back({place, place, run.out.contents().size(), run.err.contents().size(), msg.message_count,
                         msg.mail_count});
    }
  }

  uint64_t end_ = UINT64_MAX;
  bool note_places_ = true;
  std::vector<LoopPlace> places_;
  uint64_t stopped_at_ = 0;
  bool reached_end_ = false;
};

// How many bytes a stream has read of its file, as it tells after each block.
class BytesRead final : public ReadProgress {
 public:
  void read_to(uint64_t bytes) override { bytes_ = bytes; }
  uint64_t bytes() const { return bytes_; }

 private:
  uint64_t bytes_ = 0;
};

// One stretch converted, kept until its turn comes.
struct Converted {
  explicit Converted(uint64_t stretch_size) : cards(StreamMode::text, stretch_size * 2), marks(StreamMode::text, 4096) {}
  OutputStream cards;
  OutputStream marks;  // the progress marks
  Stretch stretch;
  Stop stop = Stop::none;
  int error = 0;
  int message_count = 0;
  int mail_count = 0;
  // The stretch's stream read the log as far as its limit, the end of the
  // stretch after this one: its loop was given up there, or may have seen
  // that end as the log's, and what it made cannot be used.
  bool ran_over = false;

  // The stretch's loop came to the end of the log, or failed.
  bool is_last() const { return stop != Stop::none || !stretch.reached_end(); }
};

class Stretches {
 public:
  Stretches(LogcardRun& run, const StretchPlan& plan, ReadProgress* progress)
      : run_(run), fd_(run.in.fd()), plan_(plan), progress_(progress) {}

  // Starts the helpers, writes the stretches as they come, and stops the
  // helpers again. With no helper at all, the loop alone converts the log.
  ParallelOutcome convert() {
    ParallelOutcome outcome;
    {
      OrderedWork<Converted> work(
          plan_.count(), plan_.helpers * kSlotsPerHelper,
          [this](size_t index, std::unique_ptr<Converted>& into) { convert_stretch(index, into); }, waiting());
      if (work.start(plan_.helpers) == 0) {
        outcome.stop = convert_log(run_, SkipPolicy::plain_lines);
        outcome.read_error = run_.in.error();
      } else {
        try {
          outcome = write_stretches(work);
        } catch (const std::bad_alloc&) {  // no stream for a stretch converted in place
          outcome.stop = Stop::read_failed;
          outcome.read_error = ENOMEM;
        }
      }
    }  // the helpers are stopped
    return outcome;
  }

 private:
  // Stretches are many and small, and the run's thread waits for one after
  // another: it spins when a processor is left over for it (see Waiting),
  // and sleeps when the helpers take every processor, as a spinning thread
  // would take one from them (the bench's logcard rows on two processors).
  Waiting waiting() const { return plan_.helpers < usable_processors() ? Waiting::spin : Waiting::sleep; }

  void convert_stretch(uint64_t index, std::unique_ptr<Converted>& into);
  void convert_from(uint64_t begin, uint64_t end, Converted& into);
  bool convert_in_place(uint64_t& place, uint64_t end, ParallelOutcome& outcome);
  ParallelOutcome write_stretches(OrderedWork<Converted>& work);
  bool append(const Converted& done, uint64_t place);

  LogcardRun& run_;
  const int fd_;
  const StretchPlan plan_;
  ReadProgress* const progress_;
};

// A helper's work: the stretch from its first line start on.
void Stretches::convert_stretch(uint64_t index, std::unique_ptr<Converted>& into) {
  if (!into) into = std::make_unique<Converted>(plan_.size());
  const uint64_t offset = plan_.begin_of(index), end = plan_.end_of(index);
  uint64_t begin = 0;
  if (index > 0 && !first_line_start(fd_, offset, end, begin)) {
    into->stretch.begin(end, true);  // joins nowhere
    into->ran_over = false;
    into->stop = Stop::read_failed;
    into->error = errno;
    return;
  }
  convert_from(begin, end, *into);
}

// The line loop over one stretch, from a line start, into memory. A loop
// still in a card one stretch past its end is given up: a log whose cards
// run on for many stretches costs each helper no more than that, and the
// run's thread converts such a card in place.
void Stretches::convert_from(uint64_t begin, uint64_t end, Converted& into) {
  into.cards.clear();
  into.marks.clear();
  into.marks.set_utf8_messages(run_.err.utf8_messages());
  into.stretch.begin(end, true);
  into.ran_over = false;
  try {
    uint64_t limit = end == UINT64_MAX ? UINT64_MAX : end + plan_.size();
    InputStream in(fd_, StreamMode::text, begin, limit);
    BytesRead read;
    in.tell_reads_to(read);
    LogcardRun run(in, into.cards, into.marks);
    run.options = run_.options;
    run.tables = run_.tables;
    run.header_places = &into.stretch;
    into.stop = convert_log(run, SkipPolicy::plain_lines);
    into.error = in.error();
    into.ran_over = limit - begin <= read.bytes();
    into.message_count = run.msg.message_count;
    into.mail_count = run.msg.mail_count;
  } catch (const std::bad_alloc&) {
    into.stop = Stop::read_failed;
    into.error = ENOMEM;
  }
}

// The whole log's loop from `place` to the first place from `end` on,
// straight into the card file: for a stretch whose own loop did not pass
// `place` or was given up. Moves `place` on; returns true when the run ends
// here (`outcome` says how).
bool Stretches::convert_in_place(uint64_t& place, uint64_t end, ParallelOutcome& outcome) {
  Stretch stretch;
  stretch.begin(end, false);
  InputStream in(fd_, StreamMode::text, place);
  LogcardRun run(in, run_.out, run_.err);
  run.options = run_.options;
  run.tables = run_.tables;
  run.header_places = &stretch;
  outcome.stop = convert_log(run, SkipPolicy::plain_lines);
  outcome.read_error = in.error();
  run_.msg.message_count += run.msg.message_count;
  run_.msg.mail_count += run.msg.mail_count;
  place = stretch.stopped_at();
  return outcome.stop != Stop::none || !stretch.reached_end();
}

// Writes what the stretch's loop made from `place` on, when it passed there.
bool Stretches::append(const Converted& done, uint64_t place) {
  for (const LoopPlace& p : done.stretch.places()) {
    if (p.from <= place && place <= p.to) {
      run_.out.write_untranslated(done.cards.contents().substr(p.card_bytes));
      run_.err.write_untranslated(done.marks.contents().substr(p.error_bytes));
      run_.msg.message_count += done.message_count - p.message_count;
      run_.msg.mail_count += done.mail_count - p.mail_count;
      return true;
    }
  }
  return false;
}

// The stretches in order: each one's output from the place the whole log's
// loop got to, or, when its loop did not pass there, was given up or had no
// memory to run, the whole log's loop converting it in place.
ParallelOutcome Stretches::write_stretches(OrderedWork<Converted>& work) {
  ParallelOutcome outcome;
  uint64_t place = 0;  // where the whole log's loop is about to look for a header
  for (uint64_t index = 0; index < plan_.count(); ++index) {
    const Converted* done = work.take(index);
    // A place at or past the end: a card from before ran through this stretch.
    if (place >= plan_.end_of(index)) continue;
    bool ends_run;
    if (!done) {
      ends_run = convert_in_place(place, plan_.end_of(index), outcome);
    } else if (done->stop != Stop::none && done->stretch.places().empty()) {
      // A stretch that could not even begin (a read failed) has nothing to give.
      outcome.stop = done->stop;
      outcome.read_error = done->error;
      ends_run = true;
    } else if (!done->ran_over && append(*done, place)) {
      outcome.stop = done->stop;
      outcome.read_error = done->error;
      ends_run = done->is_last();
      place = done->stretch.stopped_at();
    } else {
      ends_run = convert_in_place(place, plan_.end_of(index), outcome);
    }
    if (run_.out.failed()) outcome.stop = Stop::write_failed;
    if (progress_) progress_->read_to(std::min(plan_.end_of(index), plan_.log_size));
    if (ends_run || outcome.stop != Stop::none) break;
  }
  if (progress_ && outcome.stop == Stop::none) progress_->read_to(plan_.log_size);  // the whole log
  return outcome;
}

}  // namespace

ParallelOutcome convert_log_in_parallel(LogcardRun& run, const StretchPlan& plan, ReadProgress* progress) {
  return Stretches(run, plan, progress).convert();
}

}  // namespace logcard
