// Converting a large log on several threads at once, with the card file and
// the messages of the line loop alone.
//
// What makes it work: from a place where the line loop is about to look at
// a line for a header, the loop does the same whatever came before.
//
//  1. The log is cut into stretches of about kLogStretchSize bytes, each
//     beginning at the first line start in it.
//  2. Each helper converts a stretch on its own into memory, as if the loop
//     were between messages at its start, and notes the places where its
//     loop looked for a header. It stops at the first such place from the
//     stretch's end on, or gives up when it is still in a card a whole
//     stretch past the end.
//  3. The run's thread takes the stretches in order. The whole log's loop
//     left the stretch before at some place; when this stretch's loop passed
//     that place too, what it made from there on is the whole loop's, and it
//     goes into the card file as it is.
//  4. When it did not (a card of the stretch before ran on differently), or
//     when its loop was given up, the run's thread converts from the place
//     itself, straight into the card file, to the first place past the
//     stretch's end.
//  5. The run ends where the whole log's loop would: at the log's end, or at
//     a read or a write that failed.
//
// Only the run's thread writes to the card file and the error stream, in
// order. The line loop knows nothing of this: the layer watches it through
// the run's HeaderPlaceHook, which stops it at the end of a stretch.
#pragma once

#include <cstdint>

#include "common/stretch_plan.h"
#include "logcard/run_state.h"

namespace logcard {

// Each stretch costs a hand-over between threads (a wake-up, a write of its
// own, a wait when a helper is late), so a stretch is large enough for those
// to count little, and small enough that the stretches in flight, two per
// helper, keep the memory low: the bench's logcard rows on all processors
// and on two, and its peak memory, decide it.
inline constexpr uint64_t kLogStretchSize = 1024 * 1024;
inline constexpr unsigned kMostLogHelpers = 7;

struct ParallelOutcome {
  Stop stop = Stop::none;
  int read_error = 0;  // the errno of Stop::read_failed
};

// What convert_log does, for the log of run.in, a regular file read from its
// start with positioned reads (the stream itself is not read), with run.out
// and run.err as the outputs.
// `progress`, when given, is told of each stretch written.
ParallelOutcome convert_log_in_parallel(LogcardRun& run, const StretchPlan& plan, ReadProgress* progress = nullptr);

}  // namespace logcard
