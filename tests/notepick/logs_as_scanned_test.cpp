// The notes are copied from the bytes the scan read: a log changed between
// the scan and the copy ends the run with the output untouched, and a log
// that can be read only once (a FIFO, a pipe) is read once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "note_logs.h"
#include "test_support.h"
#include "workspace.h"

using namespace notepick_test;
using Names = std::vector<std::string>;

namespace {

const std::string kOldOutput = note_text(1, "OLD", 1, "an earlier run's note\r\n");
const std::string kFifoNote = note_text(3, "AAA", 1, "through the FIFO\r\n");

#ifdef _WIN32
TEST(LogsAsScanned, ALogChangedBetweenScanAndCopy) { POSIX_ONLY("FIFOs"); }
TEST(LogsAsScanned, AFifoOrAPipeGivesWhatTheSameBytesInAFileGive) { POSIX_ONLY("FIFOs or /dev/stdin"); }
#else
// Runs `notepick X.LOG FIFO.LOG OUT` and holds it once X.LOG is scanned: the
// run then waits for FIFO.LOG's writer, which comes after `change` ran.
testing_support::RunResult run_held(const Workspace& ws, const std::function<void()>& change) {
  std::string fifo = ws.path("FIFO.LOG");
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing_support::RunResult r;
  std::thread run([&] { r = ws.run({"X.LOG", "FIFO.LOG", "OUT"}); });
  int writer = -1;
  EXPECT_TRUE(wait_until([&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }));
  change();
  if (writer >= 0) {
    EXPECT_EQ(::write(writer, kFifoNote.data(), kFifoNote.size()), static_cast<ssize_t>(kFifoNote.size()));
    ::close(writer);
  }
  run.join();
  return r;
}

TEST(LogsAsScanned, ALogChangedBetweenScanAndCopy) {
  // Its last note is cut short after its body: a log that grows gives it
  // the trailing lines that the scan did not see.
  const std::string last = note_text(5, "ZZZ", 1, "the capture ends here\r\n");
  const std::string log = fixture("A.LOG") + last.substr(0, last.size() - 9);
  const size_t second_marker = log.find("[ BASENOTE ]", log.find("[ BASENOTE ]") + 1);
  ASSERT_NE(second_marker, std::string::npos);
  const struct {
    const char* what;
    std::function<void(const Workspace&)> change;
    bool copied;
  } cases[] = {
      {"another file under its name",
       [](const Workspace& ws) { ASSERT_EQ(::rename(ws.path("Y.LOG").c_str(), ws.path("X.LOG").c_str()), 0); }, false},
      {"cut short", [&](const Workspace& ws) { ASSERT_EQ(::truncate(ws.path("X.LOG").c_str(), log.size() / 2), 0); },
       false},
      {"written anew, a line longer", [&](const Workspace& ws) { ws.put("X.LOG", "menu\r\n" + log); }, false},
      {"another marker number in place",
       [&](const Workspace& ws) {
         std::string changed = log;
         changed.replace(second_marker, 17, "[ BASENOTE ] 0009");
         ws.put("X.LOG", changed);
       },
       false},
      // A capture still being written: copied as the scan saw it.
      {"grown", [&](const Workspace& ws) { ws.put("X.LOG", log + note_text(2, "AAA", 1, "later\r\n")); }, true},
  };
  Workspace reference;
  reference.put("X.LOG", log);
  reference.put("FIFO.LOG", kFifoNote);
  reference.put("OUT", kOldOutput);
  auto expected = reference.run({"X.LOG", "FIFO.LOG", "OUT"});
  ASSERT_EQ(expected.status, 0) << expected.errors;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace ws;
    ws.put("X.LOG", log);
    ws.put("Y.LOG", fixture("B.LOG"));
    ws.put("OUT", kOldOutput);
    auto r = run_held(ws, [&] { c.change(ws); });
    if (c.copied) {
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(r.errors, expected.errors);
      EXPECT_EQ(ws.read("OUT"), reference.read("OUT"));
    } else {
      EXPECT_EQ(r.status, 255);
      const std::string tail = "\r\nError :Can't Read X.LOG \r\n";
      EXPECT_TRUE(r.errors.size() > tail.size() && r.errors.substr(r.errors.size() - tail.size()) == tail) << r.errors;
      EXPECT_EQ(ws.read("OUT"), kOldOutput);
    }
    EXPECT_EQ(ws.temp_files(), Names{});
  }
}

// The FIFO IN, or a pipe as /dev/stdin, against the same bytes in a regular
// file of that name: the same output and the same messages. With nine logs
// the scan of the regular files goes to helper threads.
TEST(LogsAsScanned, AFifoOrAPipeGivesWhatTheSameBytesInAFileGive) {
  const std::string log = fixture("A.LOG") + kFifoNote;
  for (int logs : {2, 9}) {
    SCOPED_TRACE(std::to_string(logs) + " logs");
    Names others;
    for (int i = 1; i < logs; ++i) others.push_back("L" + std::to_string(i) + ".LOG");
    auto prepare = [&](const Workspace& ws) {
      for (const std::string& name : others) ws.put(name, fixture(name == "L1.LOG" ? "B.LOG" : "C.LOG"));
      ws.put("OUT", kOldOutput);
    };
    Names args{"IN"};
    args.insert(args.end(), others.begin(), others.end());
    args.push_back("OUT");

    Workspace file;
    prepare(file);
    file.put("IN", log);
    auto expected = file.run(args);
    ASSERT_EQ(expected.status, 0) << expected.errors;

    Workspace fifo;
    prepare(fifo);
    ASSERT_EQ(::mkfifo(fifo.path("IN").c_str(), 0600), 0);
    std::thread writer([&] { testing_support::write_file(fifo.path("IN"), log); });
    auto r = fifo.run(args);
    writer.join();
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, expected.errors);
    EXPECT_EQ(fifo.read("OUT"), file.read("OUT"));
    EXPECT_EQ(fifo.temp_files(), Names{});

    // /dev/stdin: a regular file, then a pipe.
    std::string script = "\"$0\" /dev/stdin";
    for (const std::string& name : others) script += " " + name;
    script += " OUT";
    Workspace piped;
    prepare(piped);
    piped.put("IN.SRC", log);
    auto from_file = testing_support::run("/bin/sh", {"-c", script + " < IN.SRC && cp OUT FROM_FILE", NOTEPICK_PATH},
                                          piped.work.path(), {"TMP=" + piped.tmp.path()});
    ASSERT_EQ(from_file.status, 0) << from_file.errors;
    piped.put("OUT", kOldOutput);
    auto from_pipe = testing_support::run("/bin/sh", {"-c", "cat IN.SRC | " + script, NOTEPICK_PATH},
                                          piped.work.path(), {"TMP=" + piped.tmp.path()});
    EXPECT_EQ(from_pipe.status, 0) << from_pipe.errors;
    EXPECT_EQ(from_pipe.errors, from_file.errors);
    EXPECT_EQ(piped.read("OUT"), piped.read("FROM_FILE"));
    EXPECT_EQ(piped.read("OUT"), file.read("OUT"));
    EXPECT_EQ(piped.temp_files(), Names{});
  }
}

// A pipe whose bytes cannot be kept: the temporary directory takes no file.
TEST(LogsAsScanned, APipeThatCannotBeKeptEndsTheRun) {
  Workspace ws;
  ws.put_fixture("A.LOG");
  ws.put("OUT", kOldOutput);
  auto r = testing_support::run("/bin/sh", {"-c", "cat A.LOG | \"$0\" A.LOG /dev/stdin OUT", NOTEPICK_PATH},
                                ws.work.path(), {"TMP=/proc"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.errors, "notepick Version 0.1 (collects the base notes of BBS logs)\r\nA.LOG >>> 3 "
                      "\x8c\x8f\x94\xad\x8c\xa9\r\nError :Can't Read /dev/stdin \r\n");
  EXPECT_EQ(ws.read("OUT"), kOldOutput);
}
#endif

}  // namespace
