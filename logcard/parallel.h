// Converting a large log on several threads at once, with the card file and
// the messages of the line loop alone.
//
// The log is cut into stretches at line starts. Helper threads convert each
// stretch on its own into memory, as if the loop were between messages at
// its start, and note the places where the loop looked for a header. The
// run's thread then joins the stretches up in order: the loop of the whole
// log leaves a stretch at a line start where it is about to look for a
// header, and from such a place on the loop does the same whatever came
// before, so when the next stretch passed that place its output from there
// on is the whole loop's. When it did not (a card of the stretch before ran
// on differently), or when a stretch's loop was still in a card a stretch
// past its end and was given up there, the run's thread converts from the
// place itself, straight into the card file. Only the run's thread writes to
// the card file, in order.
//
// The line loop knows nothing of this: the layer watches it through the
// run's HeaderPlaceHook, which stops it at the end of a stretch.
#pragma once

#include <cstdint>

#include "run_state.h"
#include "stretch_plan.h"

// Small enough that the stretches in flight stay within a few MiB, large
// enough that handing them on costs nothing to speak of.
inline constexpr uint64_t kLogStretchSize = 128 * 1024;
inline constexpr unsigned kMostLogHelpers = 7;

struct ParallelOutcome {
  Stop stop = Stop::none;
  int read_error = 0;             // the errno of Stop::read_failed
  uint64_t stretches_redone = 0;  // converted in place by the run's thread
  uint64_t bytes_read = 0;        // by the helpers' loops: no more than about twice the log
};

// What convert_log does, for the log of run.in, a regular file read from its
// start with positioned reads (the stream itself is not read), with run.out
// and run.err as the outputs.
ParallelOutcome convert_log_in_parallel(LogcardRun& run, const StretchPlan& plan);
