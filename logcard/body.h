// Reading a message's header lines and copying its body into the card.
#pragma once

#include "common/skip_policy.h"
#include "logcard/run_state.h"

namespace logcard {

// Reads the next header line into `dest`. At the end of the log the buffer is
// left empty, so the parsers see an empty text. Returns false only when the
// read failed (the run then stops with Stop::read_failed).
inline bool read_header_line(LogcardRun& run, LineBuffer& dest) {
  if (run.in.read_line(dest)) return true;
  if (!run.in.failed()) return true;
  run.stop = Stop::read_failed;
  return false;
}

// Copies body lines into the card up to the first end line, which is not
// written, or the end of the log. Pager lines are dropped when `drop_pager`;
// `skip` passes over the plain lines. Stops early when a read or a write
// fails, noting why in run.stop.
void copy_body(LogcardRun& run, bool drop_pager, SkipPolicy skip);

// Closes the card, first ending a copied line that had no line end, so that
// "#E" stands on its own line. Notes a write failure unless the run already
// stopped.
void finish_card(LogcardRun& run);

// Copies a log line into the card whole, bytes after a NUL included.
void write_line(LogcardRun& run, const LineBuffer& line);

}  // namespace logcard
