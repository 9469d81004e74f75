// The bulk of the stream's fast path over plain lines
// (InputStream::take_plain_lines), a 64-byte block at a time.
#pragma once

#include "common/line_starts.h"

// Passes over whole 64-byte blocks from `line` (a line start) towards `stop`
// in which every line that ends is plain (one piece of the line read: in
// text mode, when `text`, CR LF at its end) and every line that begins
// cannot begin as `leads` says, with a few mask operations per block
// instead of branches per line. Returns the start of the first line not yet
// known to be plain, where the line-by-line look takes over: every line
// before it is plain. The widest compares the processor has, chosen as the
// program starts: a call through it costs no check per call.
using SkipPlainBlocks = const char* (*)(const char* line, const char* stop, const LineStarts& leads, bool text);
extern const SkipPlainBlocks skip_plain_blocks;
