#include "forumcard/parallel.h"

#include <cerrno>
#include <memory>

#include "common/files.h"
#include "common/input_stream.h"
#include "common/ordered_work.h"
#include "forumcard/forum_loop.h"

namespace forumcard {

namespace {

constexpr uint64_t kStretchesAhead = 2 * kMostForumHelpers;

struct Converted {
  Converted() : cards(StreamMode::text, 16 * 1024) {}
  OutputStream cards;
  ForumOutcome outcome;
  bool last = false;  // the log ended in it, or a read failed
};

// The stretch runs from the first line start in it to the first line start
// in a later one; a stretch that a line runs through holds none and is empty.
void convert_stretch(const ForumRun& whole, int fd, const StretchPlan& plan, uint64_t index, Converted& into) {
  into.cards.clear();
  into.outcome = {};
  into.last = false;
  const uint64_t stretch_end = plan.end_of(index);
  uint64_t begin = 0, end = UINT64_MAX;
  if (index > 0 && !first_line_start(fd, plan.begin_of(index), stretch_end, begin)) {
    into.outcome = {ForumEnd::read_failed, errno, {}};
    into.last = true;
    return;
  }
  if (begin >= stretch_end) return;  // no line starts here
  if (index + 1 < plan.count() && !first_line_start(fd, stretch_end, UINT64_MAX, end)) {
    into.outcome = {ForumEnd::read_failed, errno, {}};
    into.last = true;
    return;
  }
  InputStream log(fd, StreamMode::text, begin, end);
  ForumRun run{log, into.cards, whole.options, {}};
  into.outcome = convert_forum_log(run, SkipPolicy::plain_lines);
  // A loop that ran to its stream's end short of `end` met the log's end.
  into.last = into.outcome.ended() || log.tell() != end;
}

}  // namespace

ForumOutcome convert_forum_log_in_parallel(ForumRun& run, const StretchPlan& plan) {
  const int log_fd = run.in.fd();
  OrderedWork<Converted> stretches(plan.count(), kStretchesAhead + 1,
                                   [&run, log_fd, &plan](size_t index, std::unique_ptr<Converted>& into) {
                                     if (!into) into = std::make_unique<Converted>();
                                     convert_stretch(run, log_fd, plan, index, *into);
                                   });
  if (stretches.start(plan.helpers) == 0) return convert_forum_log(run, SkipPolicy::plain_lines);
  for (uint64_t index = 0; index < plan.count(); ++index) {
    const Converted* done = stretches.take(index);
    if (!done) return {ForumEnd::read_failed, ENOMEM, {}};
    run.out.write_untranslated(done->cards.contents());
    if (run.out.failed()) return {ForumEnd::write_failed, run.out.error(), {}};
    if (done->outcome.ended() || done->last) return done->outcome;
  }
  return {};
}

}  // namespace forumcard
