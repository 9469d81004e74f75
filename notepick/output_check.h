// The test that keeps a log named last by a slip (`notepick notes.txt *.log`)
// from being replaced by the notes of the others: an output that is not one
// of the logs is thrown away unread, so it must hold nothing but notes.
#pragma once

#include <string>
#include <vector>

namespace notepick {

enum class OutputCheck { may_be_replaced, not_base_note_file };

// `names` are the logs and, last, the output. An existing regular output that
// is not empty and that no log names (links followed) is read with the line
// machine: every byte outside the notes found there (each as far as its copy
// would reach: four lines, the body and two more lines) must be a CR or an
// LF. An output that cannot be read is left to the steps that write it.
OutputCheck check_output(const std::vector<std::string>& names);

// True when `log` names the existing regular file that `output` names (links
// followed): a log that cannot be opened and is the output would leave its
// notes out of the output that replaces it.
bool is_existing_output(const std::string& log, const std::string& output);

}  // namespace notepick
