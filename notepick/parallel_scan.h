// Scanning many logs on several threads at once, with the records and the
// progress lines of scanning them one after the other.
//
// Each helper scans a log of its own into a run of its own (regular files
// alone: the run's copies of other logs are the run's thread's), its progress
// line into memory but for the count at its end; the run's thread takes the
// logs in order, adds their records and names to the run, writes their
// lines and the running count, and stops where the scan in order would.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "notepick/notepick_report.h"
#include "notepick/run_state.h"

namespace notepick {

// Helpers for at least this many logs on a machine with more than one
// processor; none for fewer, whose scans are over before threads pay off.
unsigned scan_helpers_for(size_t log_count);

// What scanning every log but the last name (the output) in order does: done,
// or the outcome that ends the run, for the caller to report; nothing when no
// helper could be started, before anything was scanned. A log that cannot be
// opened is reported and passed over, unless `output_among_logs` tells that
// it is the existing output.
std::optional<NotepickOutcome> scan_logs_in_parallel(NotepickRun& run, const std::vector<std::string>& names,
                                                     unsigned helpers,
                                                     bool (*output_among_logs)(const std::string& log,
                                                                               const std::string& output));

}  // namespace notepick
