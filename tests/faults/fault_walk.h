// Walking an injected fault over every system call and allocation a run makes:
// trace one clean run, then repeat it once for each call, with that call
// failing, and judge each outcome.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/output_stream.h"
#include "common/sysio.h"

namespace fault_walk {

// What an in-process run gave: its exit status and its error stream's bytes.
struct Outcome {
  int status = -1;
  std::string errors;
  bool fired = false;                  // the armed fault made a call fail
  std::vector<sys::TracedCall> trace;  // the calls made, when `arm` started a trace
};

// Runs `run` with an error stream that is an OutputStream in text mode on a
// scratch file. Its descriptor is exempt from faults and from the trace: its
// writes are no calls of the tool. `arm` runs once that stream stands (its
// buffer is no allocation of the tool either), right before the run; any
// fault still armed is cleared and any trace stopped after it.
Outcome run_captured(const std::function<int(OutputStream&)>& run, const std::function<void()>& arm = [] {});

// Which call of its kind the last call of `kind` on `file` is in one clean
// run (for telling which of them a fault point is); 0 for none.
unsigned long last_call_on(const std::function<int(OutputStream&)>& run, sys::Call kind, const std::string& file);

// One failing call: the nth call of its kind, `error` its errno. `index` is
// its place among all calls of the clean run, `file` the file it concerns.
struct FaultPoint {
  sys::Call kind;
  unsigned long nth;
  int error;
  size_t index;
  std::string file;
  std::string describe() const;
};

struct Walk {
  std::function<void()> prepare;                     // puts the files back before each run
  std::function<int(OutputStream&)> run;             // one run of the tool
  std::function<std::vector<int>(sys::Call)> errors;  // the errno values to try for a kind
  std::function<void(const FaultPoint&, const Outcome&)> check;
};

struct WalkResult {
  Outcome clean;  // with the trace of its calls
  size_t calls = 0;                    // fault points: kind x N over the trace
  size_t runs = 0;                     // runs with a fault, each errno counted
};

// The clean run comes first (its outcome is in the result for the caller to
// check); every call it made is then failed in turn. A call that the faulted
// run no longer reaches is a failure of the walk: runs must be deterministic.
WalkResult walk_faults(const Walk& walk);

// The errno values most walks want: EIO everywhere, ENOENT for an open and
// ENOSPC for a write too; ENOMEM alone for an allocation.
std::vector<int> usual_errors(sys::Call kind);

// Runs a tool's run function as its main does, with `args` (the program
// name left out) as the arguments.
int run_with_args(int (*run)(std::span<const char* const>, OutputStream&), const std::vector<std::string>& args,
                  OutputStream& err);

// The perror form as it reaches a text-mode error stream.
std::string perror_line(const char* message, int error);

bool ends_with(const std::string& text, const std::string& tail);

}  // namespace fault_walk
