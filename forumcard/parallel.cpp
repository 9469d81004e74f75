#include "parallel.h"

#include <cerrno>
#include <memory>

#include "files.h"
#include "input_stream.h"
#include "ordered_work.h"

namespace {

constexpr uint64_t kStretchesAhead = 2 * kMostForumHelpers;

struct Converted {
  Converted() : cards(StreamMode::text, 16 * 1024), err(StreamMode::text, 1024) {}
  OutputStream cards;
  OutputStream err;  // the message of a failed read
  int status = 0;
  bool last = false;  // the log ended in it, or a read failed
};

// The stretch runs from the first line start in it to the first line start
// in a later one; a stretch that a line runs through holds none and is empty.
void convert_stretch(const ForumRun& whole, int fd, const StretchPlan& plan, uint64_t index, Converted& into) {
  into.cards.clear();
  into.err.clear();
  into.status = 0;
  into.last = false;
  into.err.set_utf8_messages(whole.err.utf8_messages());
  const uint64_t stretch_end = plan.end_of(index);
  uint64_t begin = 0, end = UINT64_MAX;
  if (index > 0 && !first_line_start(fd, plan.begin_of(index), stretch_end, begin)) {
    into.status = report_read_failure(into.err, errno);
    into.last = true;
    return;
  }
  if (begin >= stretch_end) return;  // no line starts here
  if (index + 1 < plan.count() && !first_line_start(fd, stretch_end, UINT64_MAX, end)) {
    into.status = report_read_failure(into.err, errno);
    into.last = true;
    return;
  }
  InputStream log(fd, StreamMode::text, begin, end);
  ForumRun run{log, into.cards, into.err, whole.options, {}};
  run.line_by_line = whole.line_by_line;
  into.status = convert_forum_log(run);
  into.last = into.status != 0 || !log.ended_at_limit();
}

}  // namespace

int convert_forum_log_in_parallel(ForumRun& run, const StretchPlan& plan) {
  const int log_fd = run.log.fd();
  OrderedWork<Converted> stretches(plan.count(), kStretchesAhead + 1,
                                   [&run, log_fd, &plan](size_t index, std::unique_ptr<Converted>& into) {
                                     if (!into) into = std::make_unique<Converted>();
                                     convert_stretch(run, log_fd, plan, index, *into);
                                   });
  if (stretches.start(plan.helpers) == 0) return convert_forum_log(run);
  for (uint64_t index = 0; index < plan.count(); ++index) {
    const Converted* done = stretches.take(index);
    if (!done) return report_read_failure(run.err, ENOMEM);
    run.cards.write_untranslated(done->cards.contents());
    if (run.cards.failed()) return report_write_failure(run.err, run.cards.error());
    if (done->status != 0) {
      run.err.write_untranslated(done->err.contents());
      return done->status;
    }
    if (done->last) return 0;
  }
  return 0;
}
