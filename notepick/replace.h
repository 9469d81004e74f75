// Putting the finished notes in place of the output, so that the output is at
// every moment either whole and old or whole and new.
#pragma once

namespace notepick {

// Makes `output` hold exactly the bytes of `source_fd` (read from its start).
// A regular file (or a name not yet taken) is replaced atomically: the bytes
// go into a new file beside it, which gets the old file's permission bits and,
// where allowed, its owner and group, is flushed to disk and renamed over it.
// A symbolic link stays; the file it finally points to is replaced (or, for a
// dangling link, created). A device or FIFO is written directly. A directory is
// refused. Returns false when any step fails; the output then keeps its old
// bytes and no new file is left behind.
bool replace_output(const char* output, int source_fd);

}  // namespace notepick
