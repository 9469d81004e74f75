// Index lines: the first line of a forum's index page, and the forum title
// and forum code cut out of it.
#pragma once

#include "common/input_stream.h"
#include "common/line.h"

namespace forumcard {

struct IndexCut {
  // A title or code is never longer than the line it comes from.
  char title[kLineMax + 2] = {};
  char forum_code[kLineMax + 2] = {};
};

// Takes the text of one line read (its first NUL byte ends what is looked
// at). When it is an index line, fills `cut` and returns true; otherwise
// returns false and leaves `cut` alone.
bool cut_index_line(const char* text, IndexCut& cut);

// The beginnings of index lines, and NUL: a line that begins otherwise is no
// index line.
const LineStarts& index_line_leads();

}  // namespace forumcard
