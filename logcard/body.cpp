#include "body.h"

#include "card_writer.h"
#include "recognizers.h"

bool read_header_line(Run& run, LineBuffer& dest) {
  if (run.in.read_line(dest)) return true;
  if (!run.in.failed()) return true;
  run.stop = Stop::read_failed;
  return false;
}

void copy_body(Run& run, bool drop_pager) {
  LineBuffer& line = run.msg.current;
  const LookupTable* forums = run.forums();
  while (run.in.read_line(line)) {
    if (drop_pager && is_pager_line(line.text)) continue;
    if (is_message_end(line.text, forums, run.msg.pending_header)) return;
    write_line(run, line);
    if (run.out.failed()) {
      run.stop = Stop::write_failed;
      return;
    }
  }
  if (run.in.failed()) run.stop = Stop::read_failed;
}

void finish_card(Run& run) {
  close_card(run.out, CardEnd::blank_line);
  if (run.stop == Stop::none && run.out.failed()) run.stop = Stop::write_failed;
}
