// The two requests every tool answers alike, whatever the rest of its command
// line holds: "--help" (the usage text) and "--version" (one line).
#pragma once

#include <span>

#include "common/output_stream.h"

enum class HelpVersion { none, help, version };

// The first argument that is exactly "--help" or "--version", wherever it
// stands among `args` (the arguments after the program name, as given: no
// wildcard expanded, no file name taken first).
HelpVersion find_help_version(std::span<const char* const> args);

// What a tool tells of itself.
struct ToolAbout {
  const char* name;                  // "logcard"
  const char* version;               // its banner's version, in Shift JIS
  void (*write_help)(OutputStream&);  // its usage text, for "--help"
  int write_failed_status;           // its exit status for an output it could not write
};

// "logcard 1.3β (bbs-log-tools 1.0.0)\n": the tool's version and the package's,
// which the build gives.
void write_version_line(OutputStream& out, const ToolAbout& tool);

// Answers `asked` (not none) on the standard output stream, in the messages'
// encoding there. Returns the exit status: 0, or the tool's
// write_failed_status after a perror-form message on the standard error
// stream when the answer could not be written, since a lost answer must not
// pass for one.
int answer_help_version(HelpVersion asked, const ToolAbout& tool);
