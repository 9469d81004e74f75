// How a line loop passes over the lines that none of its recognizers would
// look at. The driver of a loop hands it one; the loop reads the same with
// either, and only its speed differs.
#pragma once

#include <string_view>

#include "common/input_stream.h"
#include "common/line_starts.h"

// `none`: every line goes through the line read, the reference that the
// fast path is tested against. `plain_lines`: the runs of lines that cannot
// begin with one of the loop's leads are taken at once
// (InputStream::take_plain_lines).
enum class SkipPolicy { none, plain_lines };

// The lines passed over at the read position, as in the file: none under
// SkipPolicy::none.
inline std::string_view skip_lines(InputStream& in, const LineStarts& leads, SkipPolicy skip) {
  if (skip == SkipPolicy::none) return {};
  return in.take_plain_lines(leads);
}
