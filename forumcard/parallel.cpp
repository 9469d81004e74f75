#include "parallel.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "files.h"
#include "input_stream.h"
#include "ordered_work.h"

namespace {

// The cards are few, so a stretch costs little memory beyond its read buffer.
constexpr uint64_t kStretchSize = 1024 * 1024;
constexpr unsigned kMaxHelpers = 7;
constexpr uint64_t kStretchesAhead = 2 * kMaxHelpers;

struct Converted {
  Converted() : cards(StreamMode::text, 16 * 1024), err(StreamMode::text, 1024) {}
  OutputStream cards;
  OutputStream err;  // the message of a failed read
  int status = 0;
  bool last = false;  // the log ended in it, or a read failed
};

// The log cut into stretches of `size` bytes, the last running to the log's end.
struct Cut {
  uint64_t size;
  uint64_t count;
  uint64_t end_of(uint64_t index) const { return index + 1 < count ? (index + 1) * size : UINT64_MAX; }
};

// The stretch runs from the first line start in it to the first line start
// in a later one; a stretch that a line runs through holds none and is empty.
void convert_stretch(const ForumRun& whole, int fd, const Cut& cut, uint64_t index, Converted& into) {
  into.err.set_utf8_messages(whole.err.utf8_messages());
  const uint64_t stretch_end = cut.end_of(index);
  uint64_t begin = 0, end = UINT64_MAX;
  if (index > 0 && !first_line_start(fd, index * cut.size, stretch_end, begin)) {
    into.status = report_read_failure(into.err, errno);
    into.last = true;
    return;
  }
  if (begin >= stretch_end) return;  // no line starts here
  if (index + 1 < cut.count && !first_line_start(fd, stretch_end, UINT64_MAX, end)) {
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

ForumPlan plan_forum_conversion(int log_fd) {
  ForumPlan plan;
  if (!regular_file_size(log_fd, plan.log_size)) return plan;
  plan.stretch_size = kStretchSize;
  if (plan.log_size >= 2 * kStretchSize) plan.helpers = helper_threads(kMaxHelpers);
  return plan;
}

int convert_forum_log_in_parallel(ForumRun& run, int log_fd, const ForumPlan& plan) {
  const uint64_t size = std::max<uint64_t>(1, plan.stretch_size);
  const Cut cut{size, std::max<uint64_t>(1, (plan.log_size + size - 1) / size)};
  OrderedWork<Converted> stretches(cut.count, kStretchesAhead, [&run, log_fd, cut](size_t index) {
    auto converted = std::make_unique<Converted>();
    convert_stretch(run, log_fd, cut, index, *converted);
    return converted;
  });
  if (stretches.start(plan.helpers) == 0) return convert_forum_log(run);
  for (uint64_t index = 0; index < cut.count; ++index) {
    std::unique_ptr<Converted> done = stretches.take(index);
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
