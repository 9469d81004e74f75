#include "forumcard/forum_loop.h"

#include <cerrno>

#include "forumcard/index_line.h"
#include "forumcard/title_cards.h"

namespace forumcard {

ForumOutcome convert_forum_log(ForumRun& run, SkipPolicy skip) {
  LineBuffer line;
  for (;;) {
    // Only a line that begins as an index line can begin one.
    skip_lines(run.in, index_line_leads(), skip);
    if (!run.in.read_line(line)) break;
    if (cut_index_line(line.text, run.index)) write_card_group(run);
    if (run.out.failed()) return {ForumEnd::write_failed, run.out.error(), {}};
  }
  if (run.in.at_end()) return {};
  return {ForumEnd::read_failed, run.in.error() ? run.in.error() : EIO, {}};
}

}  // namespace forumcard
