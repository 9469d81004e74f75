#include "logcard/line_loop.h"

#include "logcard/message_card.h"
#include "logcard/recognizers.h"

namespace logcard {

namespace {

bool stops_here(const LogcardRun& run) { return run.header_places && run.header_places->stop_here(run); }

}  // namespace

Stop convert_log(LogcardRun& run, SkipPolicy skip) {
  MessageState& msg = run.msg;
  for (;;) {
    if (stops_here(run)) return Stop::none;
    if (msg.pending_header) {
      msg.pending_header = false;  // the line that ended the last body opens this card
    } else {
      // Between messages only a header line matters.
      if (!skip_lines(run.in, header_line_leads(), skip).empty() && stops_here(run)) return Stop::none;
      if (!run.in.read_line(msg.current)) return run.in.failed() ? Stop::read_failed : Stop::none;
    }
    write_message_card(run, skip);
    if (run.stop != Stop::none) return run.stop;
  }
}

}  // namespace logcard
