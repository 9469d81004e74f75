// A look at the head of a log before it is converted.
#pragma once

#include "common/input_stream.h"

// The log's first 64 KiB (or all of a shorter log) are valid UTF-8 holding a
// three-byte sequence: most likely a Shift JIS log someone converted. Takes
// nothing from the stream; a failed read is left for the conversion to report.
bool log_looks_like_utf8(InputStream& log);
