// What the C runtime does before main, set as the programs need it.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

// The runtime would expand wildcards in the arguments: notepick expands its
// patterns itself (matching names in its own order), and a `/?` must reach
// the option parser as it was typed.
extern "C" {
int _dowildcard = 0;
}

namespace {

// Binary mode for every descriptor, the standard ones too: the files and
// messages carry their CR LF already, and a text-mode descriptor would add a CR.
[[maybe_unused]] const bool binary_mode = [] {
  _fmode = _O_BINARY;
  for (int fd = 0; fd <= 2; ++fd) _setmode(fd, _O_BINARY);
  return true;
}();

}  // namespace
