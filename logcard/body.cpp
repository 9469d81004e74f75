#include "logcard/body.h"

#include "cardfile/card_writer.h"
#include "logcard/recognizers.h"

namespace logcard {

namespace {

// The fast path: the run of plain body lines ahead (none of which the
// recognizers would look at twice) goes into the card as it stands in the
// log; see InputStream::take_plain_lines for why that is what the line read
// would write. Returns false when nothing was copied.
bool copy_plain_lines(LogcardRun& run, const LineStarts& leads, SkipPolicy skip) {
  std::string_view lines = skip_lines(run.in, leads, skip);
  if (lines.empty()) return false;
  run.out.write_untranslated(lines.data(), lines.size());
  run.card_line_open = false;
  return true;
}

}  // namespace

void copy_body(LogcardRun& run, bool drop_pager, SkipPolicy skip) {
  LineBuffer& line = run.msg.current;
  const LookupTable* forums = run.forums();
  const LineStarts& leads = body_line_leads();
  for (;;) {
    if (copy_plain_lines(run, leads, skip) && run.out.failed()) {
      run.stop = Stop::write_failed;
      return;
    }
    if (!run.in.read_line(line)) break;
    if (drop_pager && is_pager_line(line.text)) continue;
    BodyLine kind = classify_body_line(line.text, forums);
    if (kind != BodyLine::text) {
      if (kind == BodyLine::next_note) run.msg.pending_header = true;
      return;
    }
    mask_control_line(line.text);
    write_line(run, line);
    if (run.out.failed()) {
      run.stop = Stop::write_failed;
      return;
    }
  }
  if (run.in.failed()) run.stop = Stop::read_failed;
}

void write_line(LogcardRun& run, const LineBuffer& line) {
  if (line.length == 0) return;
  // A piece holds an LF only at its end: text mode's CR LF for it is written
  // here, without a search for others.
  bool ends_line = line.text[line.length - 1] == '\n';
  run.out.write_untranslated(line.text, line.length - (ends_line ? 1 : 0));
  if (ends_line) run.out.write_untranslated("\r\n", 2);
  run.card_line_open = !ends_line;
}

void finish_card(LogcardRun& run) {
  if (run.card_line_open) run.out.put('\n');
  run.card_line_open = false;
  close_card(run.out, CardEnd::blank_line);
  if (run.stop == Stop::none && run.out.failed()) run.stop = Stop::write_failed;
}

}  // namespace logcard
