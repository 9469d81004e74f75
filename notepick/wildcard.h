// Expansion of the wildcard arguments that the shell left as written (quoted
// patterns, or patterns that matched nothing).
#pragma once

#include <string>
#include <vector>

namespace notepick {

// "*" matches any run of bytes, "?" exactly one byte; every other byte
// itself, case and all (on Windows an ASCII letter in either case, as the
// system's own name lookup does).
bool wildcard_match(const char* pattern, const char* name);

// Replaces every argument whose last path component holds "*" or "?" by the
// names it matches: regular files and directories (links followed) whose name
// does not begin with ".", sorted in ascending byte order, with the directory
// part as written. An argument that matches nothing stays as written. False,
// with `failed` set to the argument, when a directory cannot be read: a name
// left out might be the output, whose notes would then be lost.
bool expand_arguments(const std::vector<std::string>& args, std::vector<std::string>& expanded,
                      std::string& failed);

}  // namespace notepick
