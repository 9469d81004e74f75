/*
 * Repeats one run of a tool in process, each time with a different call made to fail, and hands
 * every outcome to the caller's check. A traced clean run supplies the list of calls; walk_faults
 * numbers them per kind and arms one fault per errno through run_captured. The armed fault, the
 * trace and the exempt descriptor are state kept in sys, so runs must follow one another, never
 * overlap.
 */
#include "fault_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "test_support.h"

namespace fault_walk {

namespace {

const char* kind_name(sys::Call kind) {
  // Indexed by the enumerator's value, so the order must be that of sys::Call, and a kind beyond
  // the last name would read past the array.
  static const char* const names[] = {"open",  "read",   "write",   "lseek",    "close",     "fstat",   "stat",
                                      "ftruncate", "fsync", "rename", "unlink", "lstat", "fchmod",  "fchown",
                                      "readlink", "opendir", "readdir", "closedir", "sigaction", "sigprocmask",
                                      "lock", "allocation"};
  return names[static_cast<int>(kind)];
}

}  // namespace

Outcome run_captured(const std::function<int(OutputStream&)>& run, const std::function<void()>& arm) {
  testing_support::TempDir capture;
  std::string path = capture.file("errors");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  sys::exempt_descriptor(fd);
  Outcome outcome;
  {
    OutputStream err(fd, StreamMode::text);
    arm();
    outcome.status = run(err);
    // Read before the fault is cleared, while the answer still belongs to this run.
    outcome.fired = sys::fault_fired();
    sys::clear_fault();
    outcome.trace = sys::stop_trace();
  }
  // Lifted only after the stream's scope has ended, so that whatever its destructor does with the
  // descriptor is neither traced nor failed.
  sys::exempt_descriptor(-1);
  outcome.errors = testing_support::read_file(path);
  return outcome;
}

std::string FaultPoint::describe() const {
  return std::string(kind_name(kind)) + " #" + std::to_string(nth) + " (call " + std::to_string(index + 1) +
         ", " + (file.empty() ? "no file" : file) + ") failing with " + std::strerror(error);
}

WalkResult walk_faults(const Walk& walk) {
  WalkResult result;
  // A failed unblocking would leave signals blocked in this process.
#ifndef _WIN32
  sigset_t signals_before;
  ::sigprocmask(SIG_SETMASK, nullptr, &signals_before);
#endif

  walk.prepare();
  result.clean = run_captured(walk.run, [] { sys::start_trace(); });

  std::map<sys::Call, unsigned long> seen;
  for (size_t i = 0; i < result.clean.trace.size(); ++i) {
    const sys::TracedCall& call = result.clean.trace[i];
    // Counts from 1 within the kind: open, read, open become open #1, read #1, open #2.
    unsigned long nth = ++seen[call.kind];
    ++result.calls;
    for (int error : walk.errors(call.kind)) {
      FaultPoint point{call.kind, nth, error, i, call.file};
      SCOPED_TRACE(point.describe());
      walk.prepare();
      Outcome outcome = run_captured(walk.run, [&] { sys::inject_fault(call.kind, nth, error); });
#ifndef _WIN32
      ::sigprocmask(SIG_SETMASK, &signals_before, nullptr);
#endif
      ++result.runs;
      EXPECT_TRUE(outcome.fired) << "the run no longer makes this call";
      walk.check(point, outcome);
    }
  }
  return result;
}

std::vector<int> usual_errors(sys::Call kind) {
  if (kind == sys::Call::allocation) return {ENOMEM};
  if (kind == sys::Call::open) return {EIO, ENOENT};
  if (kind == sys::Call::write) return {EIO, ENOSPC};
  return {EIO};
}

int run_with_args(int (*run)(std::span<const char* const>, OutputStream&), const std::vector<std::string>& args,
                  OutputStream& err) {
  // Borrows the strings of `args`, with no null pointer at the end; the span carries the count.
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return run(argv, err);
}

std::string perror_line(const char* message, int error) {
  std::string text = message;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text + ": " + std::strerror(error) + "\r\n";
}

// The size test comes first because the subtraction would wrap for a tail longer than the text.
bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Numbers calls as walk_faults does, so the result compares with FaultPoint::nth: opens of a, b,
// a, c give 3 for a. The run is a real one, and the caller prepares the files beforehand.
unsigned long last_call_on(const std::function<int(OutputStream&)>& run, sys::Call kind, const std::string& file) {
  Outcome traced = run_captured(run, [] { sys::start_trace(); });
  unsigned long nth = 0, last = 0;
  for (const sys::TracedCall& call : traced.trace) {
    if (call.kind != kind) continue;
    ++nth;
    if (call.file == file) last = nth;
  }
  return last;
}

}  // namespace fault_walk
