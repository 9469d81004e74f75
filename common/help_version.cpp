#include "common/help_version.h"

#include <cstring>
#include <string>

#include "common/report.h"

namespace {
constexpr char kCantWriteStandardOutput[] = "Can't write standard output";
}  // namespace

HelpVersion find_help_version(std::span<const char* const> args) {
  for (const char* arg : args) {
    if (std::strcmp(arg, "--help") == 0) return HelpVersion::help;
    if (std::strcmp(arg, "--version") == 0) return HelpVersion::version;
  }
  return HelpVersion::none;
}

void write_version_line(OutputStream& out, const ToolAbout& tool) {
  // One text through write(), so that the Shift JIS version turns into UTF-8
  // with the rest where the stream wants it.
  std::string line = std::string(tool.name) + " " + tool.version + " (" BBS_PACKAGE_NAME " " BBS_PACKAGE_VERSION ")\n";
  out.write(line);
}

int answer_help_version(HelpVersion asked, const ToolAbout& tool) {
  OutputStream& out = output_stream();
  if (asked == HelpVersion::help) tool.write_help(out);
  if (asked == HelpVersion::version) write_version_line(out, tool);
  if (out.flush()) return 0;
  perror_form(error_stream(), kCantWriteStandardOutput, out.error());
  return tool.write_failed_status;
}
