// Small logs for the notepick tests, written out note by note.
#pragma once

#include <cstdio>
#include <string>

namespace notepick_test {

// A base note as it stands in a log: Note line, marker line, title line,
// length line, `body` and two more lines.
inline std::string note_text(int number, const std::string& code, int marker, const std::string& body) {
  char head[160];
  std::snprintf(head, sizeof head, "Note %04d  93/12/05 22:10  (%s)\r\n[ BASENOTE ] %04d\r\nTitle: t\r\n"
                "Size %zu bytes Date: Sun 12/05/93 From: PXA01234 (h)\r\n",
                number, code.c_str(), marker, body.size());
  return head + body + "\r\nNEXT>\r\n";
}

}  // namespace notepick_test
