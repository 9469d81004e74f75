// Faults of every kind, injected or real: in each case the output holds
// exactly its old bytes or exactly the new ones, and no scratch file remains.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/sysio.h"
#include "fault_walk.h"
#include "note_logs.h"
#include "notepick/messages.h"
#include "notepick/run.h"
#include "test_support.h"
#include "workspace.h"

using namespace notepick;
using namespace notepick_test;
using Names = std::vector<std::string>;

namespace {

int run_with_names(const Names& names, OutputStream& err) {
  return fault_walk::run_with_args(notepick::run_notepick, names, err);
}

// TMP names the workspace's temporary directory while this stands, as
// notepick takes its scratch files from there; the variable is as before
// afterwards.
class TmpSetTo {
 public:
  explicit TmpSetTo(const Workspace& ws) : had_(std::getenv("TMP") != nullptr), old_(had_ ? std::getenv("TMP") : "") {
    ::setenv("TMP", ws.tmp.path().c_str(), 1);
  }
  ~TmpSetTo() {
    if (had_) {
      ::setenv("TMP", old_.c_str(), 1);
    } else {
      ::unsetenv("TMP");
    }
  }
  TmpSetTo(const TmpSetTo&) = delete;
  TmpSetTo& operator=(const TmpSetTo&) = delete;

 private:
  bool had_;
  std::string old_;
};

// Runs notepick in this process with TMP set to the workspace's temporary
// directory; returns the exit status and the error stream's bytes. `arm`
// runs right before the run, once the error stream stands.
fault_walk::Outcome run_here(const Workspace& ws, const Names& args, const std::function<void()>& arm = [] {}) {
  TmpSetTo tmp(ws);
  return fault_walk::run_captured([&](OutputStream& err) { return run_with_names(args, err); }, arm);
}

const std::string kOldNote = note_text(1, "OLD", 1, "kept from an earlier run\r\n");
// An earlier run's output: a base-note file, which a run may replace.
const std::string kOldOutput = kOldNote;

// The output is one of the logs; the others come through a quoted wildcard.
struct OutputAmongLogs {
  Workspace ws;
  Names args;
  std::string out = ws.path("OUT.LOG");
  std::string old_bytes = kOldNote + "a little more of the old log\r\n";

  OutputAmongLogs() {
    for (const char* log : {"A.LOG", "B.LOG", "C.LOG"}) ws.put_fixture(log);
    reset();
    args = {ws.path("?.LOG"), out, out};
  }
  std::string lock = ws.path(".OUT.LOG.npk-lock");

  // Puts the old output back and clears what a failed removal left, and the
  // lock file, so that every run makes it anew.
  void reset() const {
    for (const std::string& name : ws.temp_files()) ::unlink(ws.tmp.file(name).c_str());
    for (const std::string& name : ws.files()) {
      if (name[0] == '.') ::unlink(ws.path(name).c_str());
    }
    ::unlink(lock.c_str());
    testing_support::write_file(out, old_bytes);
    ::chmod(out.c_str(), 0640);
  }
  std::string new_bytes() const { return kOldNote + fixture("BASE.TXT"); }
};

std::string formatted(const char* format, const std::string& name) {
  std::string text(format);
  text.replace(text.find("%s"), 2, name);
  return testing_support::crlf(text);
}

bool starts_with(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// Every call of a run whose output is one of its logs, failed in turn (each
// with EIO and ENOENT, writes with ENOSPC too): the output holds exactly its
// old bytes unless the run reported success, keeps its mode, no scratch file
// remains, and the run ends with the message its failure calls for.
TEST(Faults, EveryFailingCallLeavesTheOutputWholeOldOrNew) {
  OutputAmongLogs setup;
  const Workspace& ws = setup.ws;
  const Names files = {"A.LOG", "B.LOG", "C.LOG", "OUT.LOG"};
  const std::string tmp_dir = ws.tmp.path() + "/";
  size_t first_scratch_call = 0;  // the temporary file's creation: the copy begins
  size_t lock_call = 0;           // the output's lock taken: the calls up to it are for the lock
  int failures_seen = 0;
  fault_walk::Walk walk;
  walk.prepare = [&] { setup.reset(); };
  walk.run = [&](OutputStream& err) { return run_with_names(setup.args, err); };
  walk.errors = [](sys::Call kind) {
    if (kind == sys::Call::allocation) return std::vector<int>{ENOMEM};
    if (kind == sys::Call::write) return std::vector<int>{EIO, ENOENT, ENOSPC};
    return std::vector<int>{EIO, ENOENT};
  };
  walk.check = [&](const fault_walk::FaultPoint& p, const fault_walk::Outcome& r) {
    std::string now = testing_support::read_file(setup.out);
    bool copying = p.index >= first_scratch_call;
    bool on_log = starts_with(p.file, ws.work.path() + "/") && p.file.find("/.") == std::string::npos;
    if (r.status == 0) {
      EXPECT_TRUE(fault_walk::ends_with(r.errors, formatted(kUpdated, setup.out))) << r.errors;
      if (now != setup.new_bytes()) {
        // Only a log other than the output may be passed over (one that
        // cannot be opened, or an entry that vanished from its directory),
        // and then the output still holds its own notes.
        EXPECT_FALSE(copying);
        EXPECT_EQ(r.errors.find("Error :Can't Open " + setup.out), std::string::npos) << r.errors;
        EXPECT_EQ(now.substr(0, kOldNote.size()), kOldNote);
      }
    } else {
      ++failures_seen;
      EXPECT_EQ(now, setup.old_bytes);
      EXPECT_EQ(r.status, 255) << r.errors;
      // The message that goes with the failing call.
      std::string tail;
      if (p.kind == sys::Call::allocation) {
        tail = fault_walk::ends_with(r.errors, "Not Enough Memory\r\n") ? "Not Enough Memory\r\n"
                                                                          : "not enough memory\r\n";
      } else if (p.index <= lock_call && (p.file == setup.out || p.file == setup.lock)) {
        tail = formatted(kCannotUpdate, setup.out);  // no lock can be had
      } else if (p.kind == sys::Call::stat && p.file == setup.out && !copying) {
        // The log that is the output cannot be looked at: in doubt the
        // output is read, and as a log it holds more than notes.
        tail = formatted(kNotBaseNoteFile, setup.out);
      } else if (p.kind == sys::Call::read && on_log && !copying) {
        tail = formatted(kCannotRead, p.file);
      } else if ((p.kind == sys::Call::open || (p.kind == sys::Call::fstat && (!copying || on_log))) &&
                 (on_log || starts_with(p.file, tmp_dir))) {
        tail = formatted(kCannotOpen, p.file);  // the output as a log, a log gone before its copy, the temporary file
      } else if (copying) {
        tail = formatted(kCannotUpdate, setup.out);
      } else {
        tail = formatted(kCannotRead, setup.args[0]);  // the wildcard that could not be expanded
      }
      EXPECT_TRUE(fault_walk::ends_with(r.errors, tail)) << r.errors << "\nwanted at the end: " << tail;
    }
    struct stat st;
    ASSERT_EQ(::stat(setup.out.c_str(), &st), 0);
    if (!testing_support::kWindows) {
      EXPECT_EQ(st.st_mode & 07777, 0640u);  // no permission bits on Windows
    }
    if (p.kind != sys::Call::unlink) {  // a removal that fails leaves its file; nothing else may
      EXPECT_EQ(ws.temp_files(), Names{});
      EXPECT_EQ(ws.files(), files);
    }
  };
  // The clean run tells where the copy begins; the walk repeats it first.
  setup.reset();
  auto traced = run_here(ws, setup.args, [] { sys::start_trace(); });
  ASSERT_EQ(traced.status, 0) << traced.errors;
  while (first_scratch_call < traced.trace.size() && !starts_with(traced.trace[first_scratch_call].file, tmp_dir)) {
    ++first_scratch_call;
  }
  ASSERT_LT(first_scratch_call, traced.trace.size());
  while (lock_call < traced.trace.size() && traced.trace[lock_call].kind != sys::Call::lock) ++lock_call;
  ASSERT_LT(lock_call, first_scratch_call);

  fault_walk::WalkResult result;
  {
    TmpSetTo tmp(ws);
    result = fault_walk::walk_faults(walk);
  }
  EXPECT_EQ(result.clean.status, 0) << result.clean.errors;
  EXPECT_EQ(result.clean.trace.size(), traced.trace.size());
  EXPECT_EQ(testing_support::read_file(setup.out), setup.new_bytes());
  EXPECT_GT(failures_seen, 50);
  std::printf("notepick: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// An earlier output that is no log of the run is read for the check that it
// holds only notes before it is replaced. Whatever call fails, the run ends
// with the output whole, old or new, and never refuses it: a check that
// cannot read it leaves it to the steps that replace it.
TEST(Faults, AnEarlierOutputIsCheckedWithoutHarm) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  const std::string out = ws.path("OUT");
  fault_walk::Walk walk;
  walk.prepare = [&] {
    for (const std::string& name : ws.temp_files()) ::unlink(ws.tmp.file(name).c_str());
    for (const std::string& name : ws.files()) {
      if (name[0] == '.') ::unlink(ws.path(name).c_str());
    }
    ws.put("OUT", kOldOutput);
  };
  walk.run = [&](OutputStream& err) { return run_with_names({ws.path("A.LOG"), out}, err); };
  walk.errors = [](sys::Call kind) {
    return kind == sys::Call::allocation ? std::vector<int>{ENOMEM} : std::vector<int>{EIO, ENOENT};
  };
  walk.check = [&](const fault_walk::FaultPoint& p, const fault_walk::Outcome& r) {
    std::string now = ws.read("OUT");
    EXPECT_EQ(r.errors.find("is not a base-note file"), std::string::npos) << r.errors;
    if (r.status == 0) {
      EXPECT_EQ(now, fixture("A_ONLY.TXT"));
    } else {
      EXPECT_EQ(now, kOldOutput);
    }
    if (p.kind != sys::Call::unlink) {
      EXPECT_EQ(ws.temp_files(), Names{});
    }
  };
  fault_walk::WalkResult result;
  {
    TmpSetTo tmp(ws);
    result = fault_walk::walk_faults(walk);
  }
  EXPECT_EQ(result.clean.status, 0) << result.clean.errors;
  bool reads_output = false;
  for (const sys::TracedCall& call : result.clean.trace) reads_output |= call.kind == sys::Call::read && call.file == out;
  EXPECT_TRUE(reads_output);
  std::printf("notepick, earlier output: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

TEST(Faults, ALogThatVanishesBeforeItsNotesAreCopied) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ws.put_fixture("B.LOG");
  ws.put("OUT", kOldOutput);
  // Opens: the output's lock file, OUT for the check that it holds only
  // notes, A.LOG and B.LOG for the scan, the temporary file, then B.LOG
  // again for its copy of note 7, the first in order.
  auto r = run_here(ws, {ws.path("A.LOG"), ws.path("B.LOG"), ws.path("OUT")},
                    [] { sys::inject_fault(sys::Call::open, 6, ENOENT); });
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.errors.find("\x82\xb7\x81" "B\r\nError :Can't Open " + ws.path("B.LOG") + " \r\n"),
            std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("Update"), std::string::npos);
  EXPECT_EQ(ws.read("OUT"), kOldOutput);
  EXPECT_EQ(ws.temp_files(), Names{});
}

TEST(Faults, ReplacementFailingHalfWay) {
  struct Case {
    sys::Call call;
    unsigned long nth;
  };
  // Calls that only the replacement makes: the new file's mode, its flush to
  // disk and the rename.
  const Case cases[] = {{sys::Call::fchmod, 1}, {sys::Call::fsync, 1}, {sys::Call::rename, 1}};
  for (const auto& c : cases) {
    OutputAmongLogs setup;
    auto r = run_here(setup.ws, setup.args, [&] { sys::inject_fault(c.call, c.nth, EIO); });
    EXPECT_EQ(r.status, 255);
    std::string tail = "Error :Can't Update " + setup.out + " \r\n";
    ASSERT_GE(r.errors.size(), tail.size());
    EXPECT_EQ(r.errors.substr(r.errors.size() - tail.size()), tail);
    EXPECT_EQ(testing_support::read_file(setup.out), setup.old_bytes);
    EXPECT_EQ(setup.ws.files(), (Names{"A.LOG", "B.LOG", "C.LOG", "OUT.LOG"}));
    EXPECT_EQ(setup.ws.temp_files(), Names{});
  }
}

#ifdef _WIN32
TEST(Faults, APipeAsALogIsKeptOrTheRunFails) { POSIX_ONLY("/dev/fd names"); }
#else
// A pipe as a log, named through /dev/fd: its bytes go into the copy of the
// logs that are no regular files, the first temporary name. Every call
// failed in turn: a failure to read the pipe or to keep its bytes ends the
// run with the pipe's name (during the copy, as any read of a log there,
// with the output's), and the output stays as it was.
TEST(Faults, APipeAsALogIsKeptOrTheRunFails) {
  OutputAmongLogs setup;
  const Workspace& ws = setup.ws;
  const std::string piped = note_text(2, "AAA", 1, "through a pipe\r\n");
  int ends[2] = {-1, -1};
  std::string pipe_name;
  auto new_pipe = [&] {
    if (ends[0] >= 0) ::close(ends[0]);
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::write(ends[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
    ::close(ends[1]);
    pipe_name = "/dev/fd/" + std::to_string(ends[0]);
  };
  new_pipe();
  const Names args{pipe_name, ws.path("A.LOG"), setup.out, setup.out};
  const std::string copies = ws.tmp.file("TEMP2");
  // What a run gives with every log, and with one passed over that cannot be opened.
  std::map<std::string, std::string> without;
  std::string with_pipe;
  for (const std::string& left_out : {std::string(), pipe_name, ws.path("A.LOG")}) {
    setup.reset();
    new_pipe();
    Names some;
    for (const std::string& name : args) {
      if (name != left_out) some.push_back(name);
    }
    auto r = run_here(ws, some);
    ASSERT_EQ(r.status, 0) << r.errors;
    (left_out.empty() ? with_pipe : without[left_out]) = testing_support::read_file(setup.out);
  }
  ASSERT_NE(with_pipe.find("through a pipe"), std::string::npos);
  size_t first_temporary_call = 0;  // the temporary file's name is sought: the copy begins
  fault_walk::Walk walk;
  walk.prepare = [&] {
    setup.reset();
    new_pipe();
  };
  walk.run = [&](OutputStream& err) { return run_with_names(args, err); };
  walk.errors = [](sys::Call kind) {
    if (kind == sys::Call::allocation) return std::vector<int>{ENOMEM};
    if (kind == sys::Call::write) return std::vector<int>{EIO, ENOSPC};
    return std::vector<int>{EIO, ENOENT};
  };
  walk.check = [&](const fault_walk::FaultPoint& p, const fault_walk::Outcome& r) {
    std::string now = testing_support::read_file(setup.out);
    bool on_pipe = p.file == pipe_name || p.file == copies;
    if (r.status == 0) {
      // A log that cannot be opened is passed over, the pipe as any other.
      bool passed_over = (p.kind == sys::Call::open || p.kind == sys::Call::fstat) && without.count(p.file) &&
                         p.index < first_temporary_call;
      EXPECT_EQ(now, passed_over ? without[p.file] : with_pipe);
    } else {
      EXPECT_EQ(now, setup.old_bytes);
      EXPECT_EQ(r.status, 255) << r.errors;
      if (on_pipe && p.index < first_temporary_call) {
        EXPECT_TRUE(fault_walk::ends_with(r.errors, formatted(kCannotRead, pipe_name))) << r.errors;
      } else if (on_pipe && p.kind == sys::Call::open) {
        // The temporary file's first try is the copy's name, which it finds taken.
        EXPECT_TRUE(fault_walk::ends_with(r.errors, formatted(kCannotOpen, copies))) << r.errors;
      } else if (on_pipe) {
        EXPECT_TRUE(fault_walk::ends_with(r.errors, formatted(kCannotUpdate, setup.out))) << r.errors;
      }
    }
    if (p.kind != sys::Call::unlink) {
      EXPECT_EQ(ws.temp_files(), Names{});
    }
  };
  fault_walk::Outcome traced;
  fault_walk::WalkResult result;
  {
    TmpSetTo tmp(ws);
    setup.reset();
    new_pipe();
    traced = fault_walk::run_captured([&](OutputStream& err) { return run_with_names(args, err); },
                                      [] { sys::start_trace(); });
    // The temporary directory is looked up for the copy of the pipe, then for the temporary file.
    for (int lookups = 0; first_temporary_call < traced.trace.size(); ++first_temporary_call) {
      if (traced.trace[first_temporary_call].file == ws.tmp.path() && ++lookups == 2) break;
    }
    result = fault_walk::walk_faults(walk);
  }
  ::close(ends[0]);
  ASSERT_LT(first_temporary_call, traced.trace.size());
  EXPECT_EQ(result.clean.status, 0) << result.clean.errors;
  bool writes_copies = false;
  for (const sys::TracedCall& call : result.clean.trace) writes_copies |= call.kind == sys::Call::write && call.file == copies;
  EXPECT_TRUE(writes_copies);
  std::printf("notepick, a pipe as a log: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}
#endif

TEST(Faults, NoMemoryForARecordOrForTheSortEndsTheRun) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ws.put("OUT", kOldOutput);
  // The check of the output takes its read buffer, then come the log's read
  // buffer and the records.
  auto r = run_here(ws, {ws.path("A.LOG"), ws.path("OUT")},
                    [] { sys::inject_fault(sys::Call::allocation, 4, ENOMEM); });  // the second note's record
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.errors.find("A.LOG >>not enough memory\r\n"), std::string::npos) << r.errors;

  r = run_here(ws, {ws.path("A.LOG"), ws.path("OUT")},
               [] { sys::inject_fault(sys::Call::allocation, 6, ENOMEM); });  // after three records: the pointer array
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors.substr(r.errors.size() - 19), "Not Enough Memory\r\n");
  EXPECT_EQ(ws.read("OUT"), kOldOutput);
  EXPECT_EQ(ws.temp_files(), Names{});
}

TEST(Faults, AnOutputThatCannotBeReplaced) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ASSERT_EQ(::mkdir(ws.path("DIR").c_str(), 0700), 0);
  ws.put("DIR/inside", "x");
  for (const std::string& output : {std::string("DIR"), std::string("DIR/"), std::string("missing/OUT"),
                                    std::string("/proc/self/nothing/OUT"), std::string("A.LOG/x")}) {
    auto r = ws.run({"A.LOG", output});
    EXPECT_EQ(r.status, 255) << output;
    std::string tail = "\x82\xb7\x81" "B\r\nError :Can't Update " + output + " \r\n";
    EXPECT_EQ(r.errors.substr(r.errors.size() - tail.size()), tail);
    EXPECT_EQ(ws.files(), (Names{"A.LOG", "DIR"}));
    EXPECT_EQ(notepick_test::entries(ws.path("DIR")), Names{"inside"});
    EXPECT_EQ(ws.temp_files(), Names{});
  }
  EXPECT_EQ(ws.read("A.LOG"), fixture("A.LOG"));
}

#ifdef _WIN32
TEST(Faults, AFileSizeLimitMakesTheRunFailNotTheOutput) {
  POSIX_ONLY("file size limit (ulimit -f)");
}
#else
TEST(Faults, AFileSizeLimitMakesTheRunFailNotTheOutput) {
  Workspace ws;
  for (const char* log : {"A.LOG", "B.LOG", "C.LOG"}) ws.put_fixture(log);
  std::string old = kOldNote + std::string(3000, 'o') + "\r\n";
  ws.put("OUT.LOG", old);
  // The limit is 512 bytes: the notes need more.
  auto r = testing_support::run("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", NOTEPICK_PATH, "A.LOG", "B.LOG",
                                            "C.LOG", "OUT.LOG", "OUT.LOG"},
                                ws.work.path(), {"TMP=" + ws.tmp.path()});
  EXPECT_EQ(r.status, 255);
  std::string tail = "Error :Can't Update OUT.LOG \r\n";
  EXPECT_EQ(r.errors.substr(r.errors.size() - tail.size()), tail);
  EXPECT_EQ(ws.read("OUT.LOG"), old);
  EXPECT_EQ(ws.temp_files(), Names{});
}
#endif

#ifndef _WIN32
// A child running notepick, killed if the test ends early.
struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

#endif

#ifdef _WIN32
TEST(Faults, AnInterruptRemovesTheTemporaryFileAndLeavesTheOutput) {
  POSIX_ONLY("FIFOs, fork or signals sent to a process");
}
#else
// A FIFO holds the run while a scratch file is in place, and then the signal
// arrives. As a log, FIFO.LOG is read into the copy of the logs that are no
// regular files while the test keeps it open; as the output, it waits for a
// reader once the temporary file holds the notes.
TEST(Faults, AnInterruptRemovesTheTemporaryFileAndLeavesTheOutput) {
  struct Stage {
    const char* what;
    std::vector<const char*> args;
  };
  const Stage stages[] = {{"a FIFO's copy", {"FIFO.LOG", "A.LOG", "OUT.LOG", "OUT.LOG"}},
                          {"the temporary file", {"A.LOG", "OUT.LOG", "FIFO.LOG"}}};
  for (const Stage& stage : stages) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(stage.what) + ", signal " + std::to_string(sig));
      Workspace ws;
      ws.put_fixture("A.LOG");
      std::string old = kOldNote;
      ws.put("OUT.LOG", old);
      std::string fifo = ws.path("FIFO.LOG");
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      std::string tmp_env = "TMP=" + ws.tmp.path();
      std::vector<const char*> argv{NOTEPICK_PATH};
      argv.insert(argv.end(), stage.args.begin(), stage.args.end());
      argv.push_back(nullptr);
      Child child;
      child.pid = ::fork();
      ASSERT_GE(child.pid, 0);
      if (child.pid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(sig, SIG_DFL);
        if (::chdir(ws.work.path().c_str()) != 0) ::_exit(126);
        ::putenv(tmp_env.data());
        ::execv(NOTEPICK_PATH, const_cast<char* const*>(argv.data()));
        ::_exit(127);
      }
      int writer = -1;
      if (stage.args[0] == std::string("FIFO.LOG")) {
        ASSERT_TRUE(wait_until([&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
        std::string log = note_text(3, "AAA", 1, "first in order\r\n");
        ASSERT_EQ(::write(writer, log.data(), log.size()), static_cast<ssize_t>(log.size()));
        // The writer stays open: the run reads on, its copy in place.
        ASSERT_TRUE(wait_until([&] {
          Names temp = ws.temp_files();
          return !temp.empty() && testing_support::read_file(ws.tmp.file(temp[0])) == log;
        }));
      } else {
        ASSERT_TRUE(wait_until([&] { return !ws.temp_files().empty(); }));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it reach the FIFO
      }
      ASSERT_EQ(::kill(child.pid, sig), 0);
      int wstatus = 0;
      ASSERT_TRUE(wait_until([&] { return ::waitpid(child.pid, &wstatus, WNOHANG) == child.pid; }));
      child.pid = -1;
      if (writer >= 0) ::close(writer);
      EXPECT_TRUE(WIFSIGNALED(wstatus) && WTERMSIG(wstatus) == sig);
      EXPECT_EQ(ws.temp_files(), Names{});
      EXPECT_EQ(ws.read("OUT.LOG"), old);
      EXPECT_EQ(ws.files(), (Names{"A.LOG", "FIFO.LOG", "OUT.LOG"}));
    }
  }
}
#endif

}  // namespace
