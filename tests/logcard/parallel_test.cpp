// Converting in stretches on several threads against the line loop alone:
// the same card file, the same marks and counts, and the same outcome, with
// stretches from a few bytes (every card crosses one) to many cards long.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "common/sysio.h"
#include "logcard/line_loop.h"
#include "logcard/parallel.h"
#include "random_log.h"
#include "test_support.h"

using namespace logcard;

using testing_support::TempDir;

namespace {

struct Result {
  std::string card, errors;
  Stop stop = Stop::none;
  int read_error = 0;
  int messages = 0, mails = 0;
  bool operator==(const Result&) const = default;
};

struct Setup {
  bool subjectless = false;
  std::string forum_list;  // a path: /B with it
};

// What a trace tells of the reads of the log: the calls the run's thread
// made, which reads the log itself only to convert a stretch again in place,
// and the bytes the helpers read.
struct LogReads {
  uint64_t run_thread_calls = 0;
  uint64_t helper_bytes = 0;
};

LogReads log_reads(const std::vector<sys::TracedCall>& trace, const std::string& log_path) {
  LogReads reads;
  for (const sys::TracedCall& call : trace) {
    if (call.kind != sys::Call::read || call.file != log_path) continue;
    if (call.other_thread) {
      reads.helper_bytes += call.bytes;
    } else {
      ++reads.run_thread_calls;
    }
  }
  return reads;
}

// Converts the log with the loop alone (`plan` null) or in stretches;
// `redone` adds the reads of the log the run's thread made to convert a
// stretch again. `arm` runs just before.
Result convert(const std::string& log_path, const Setup& setup, const StretchPlan* plan,
               uint64_t* redone = nullptr, const std::function<void()>& arm = [] {}) {
  TempDir dir;
  std::string card = dir.file("card"), errors = dir.file("err");
  Result result;
  {
    if (redone) sys::start_trace();  // before the log's opening, which names its descriptor
    int log_fd = sys::open(log_path.c_str(), O_RDONLY);
    InputStream in(log_fd, StreamMode::text);
    OutputStream out(::open(card.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    OutputStream err(::open(errors.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
    LogcardRun run(in, out, err);
    run.options.subjectless = setup.subjectless;
    if (!setup.forum_list.empty()) {
      run.options.forum_list = true;
      load_lookup_file(setup.forum_list.c_str(), run.own_tables.forums);
    }
    arm();
    if (plan) {
      try {
        ParallelOutcome outcome = convert_log_in_parallel(run, *plan);
        result.stop = outcome.stop;
        result.read_error = outcome.read_error;
      } catch (const std::bad_alloc&) {  // no room for the stretches: the tool reports it so
        result.stop = Stop::read_failed;
        result.read_error = ENOMEM;
      }
    } else {
      result.stop = convert_log(run, SkipPolicy::plain_lines);
      result.read_error = in.error();
    }
    if (redone) *redone += log_reads(sys::stop_trace(), log_path).run_thread_calls;
    result.messages = run.msg.message_count;
    result.mails = run.msg.mail_count;
  }
  result.card = testing_support::read_file(card);
  result.errors = testing_support::read_file(errors);
  return result;
}

StretchPlan plan_for(const std::string& log, uint64_t stretch_size, unsigned helpers) {
  return {log.size(), stretch_size, helpers};
}

// Returns the stretches redone over all plans.
uint64_t expect_same_in_stretches(const std::string& log, const std::string& what, const Setup& setup = {}) {
  TempDir dir;
  std::string path = dir.file("log");
  testing_support::write_file(path, log);
  Result reference = convert(path, setup, nullptr);
  uint64_t redone = 0;
  for (uint64_t stretch : {97u, 1000u, 4096u, 70000u}) {
    for (unsigned helpers : {1u, 3u}) {
      StretchPlan plan = plan_for(log, stretch, helpers);
      Result parallel = convert(path, setup, &plan, &redone);
      EXPECT_TRUE(parallel == reference)
          << what << ", stretches of " << stretch << " bytes, " << helpers << " helpers";
    }
  }
  return redone;
}

TEST(Parallel, GivesTheLoopsCardsOnGeneratedLogs) {
  for (const char* kind : {"messages", "mixed"}) {
    for (int seed = 1; seed <= 2; ++seed) {
      auto made = testing_support::run(GENLOG_PATH, {"--size", "300K", "--seed", std::to_string(seed), "--kind", kind});
      ASSERT_EQ(made.status, 0);
      std::string what = std::string(kind) + " seed " + std::to_string(seed);
      expect_same_in_stretches(made.output, what);
      expect_same_in_stretches(made.output, what + " /N", {.subjectless = true, .forum_list = ""});
    }
  }
}

// Random logs hold headers inside bodies, long lines, lone CRs and LFs and
// the odd Ctrl-Z, so stretches often start where the log's loop is in a card
// that runs otherwise than the stretch's: those must be converted again.
TEST(Parallel, GivesTheLoopsCardsOnRandomLogs) {
  TempDir dir;
  std::string forums = dir.file("forums");
  testing_support::write_file(forums, "ABC name\r\nr name\r\n");
  uint64_t redone = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::string log = testing_support::random_log(seed, 60000);
    redone += expect_same_in_stretches(log, "random seed " + std::to_string(seed));
    redone += expect_same_in_stretches(log, "random seed " + std::to_string(seed) + " /B",
                                       {.subjectless = false, .forum_list = forums});
  }
  EXPECT_GT(redone, 0u) << "no stretch was converted again: that path went untested";
}

// A card that never ends (a mail whose body is every line after it, each a
// mail header a stretch's own loop opens a card with): each stretch's loop
// gives up a stretch past its end, the run's thread converts the card in
// place, and the helpers read the log about twice at most (and once more
// in the blocks where each looks for its first line start, here as large as
// a stretch), not once for every stretch, nor keep all of it in memory. Logs without a line end come
// out whole too.
TEST(Parallel, LongCardsAndLinesCostTheHelpersNoMoreThanTwoStretchesEach) {
  TempDir dir;
  std::string path = dir.file("log");
  std::string endless;
  for (int i = 0; i < 20000; ++i) endless += "Sender : ID1 (h)\r\n";
  for (const std::string& log : {endless, std::string(300000, 'x'), std::string(300000, '\r')}) {
    testing_support::write_file(path, log);
    Result reference = convert(path, {}, nullptr);
    StretchPlan plan = plan_for(log, 4096, 3);
    TempDir out;
    std::string card = out.file("card");
    sys::start_trace();  // before the log's opening, which names its descriptor
    int log_fd = sys::open(path.c_str(), O_RDONLY);
    InputStream in(log_fd, StreamMode::text);
    ParallelOutcome outcome;
    {
      OutputStream cards(::open(card.c_str(), O_WRONLY | O_CREAT, 0600), StreamMode::text);
      OutputStream err(::open("/dev/null", O_WRONLY), StreamMode::text);
      ::LogcardRun run(in, cards, err);
      outcome = convert_log_in_parallel(run, plan);
      EXPECT_EQ(run.msg.mail_count, reference.mails);
    }
    LogReads reads = log_reads(sys::stop_trace(), path);
    EXPECT_EQ(outcome.stop, Stop::none);
    EXPECT_TRUE(testing_support::read_file(card) == reference.card);
    EXPECT_LE(reads.helper_bytes, 3 * log.size()) << log.substr(0, 20);
  }
}

// Which read or allocation fails depends on how the threads ran. A failure
// inside the stretches that make the card file ends the run after the cards
// before it; a read in a stretch that was converted again from elsewhere is
// read again, and a thread without its buffers leaves the work to the others:
// then the run goes on.
TEST(Parallel, AFailureEndsTheRunAfterThePrecedingCardsOrIsMadeGood) {
  TempDir dir;
  std::string path = dir.file("log");
  auto made = testing_support::run(GENLOG_PATH, {"--size", "200K", "--seed", "3", "--kind", "messages"});
  ASSERT_EQ(made.status, 0);
  testing_support::write_file(path, made.output);
  Result whole = convert(path, {}, nullptr);
  StretchPlan plan = plan_for(made.output, 8192, 3);
  for (auto [kind, error] : {std::pair{sys::Call::read, EIO}, std::pair{sys::Call::allocation, ENOMEM}}) {
    for (unsigned long nth = 1; nth <= 40; nth += 3) {
      Result failed = convert(path, {}, &plan, nullptr, [&] { sys::inject_fault(kind, nth, error); });
      bool fired = sys::fault_fired();
      sys::clear_fault();
      if (!fired) {  // fewer calls of the kind than that
        EXPECT_GT(nth, 10u);
        break;
      }
      std::string what = (kind == sys::Call::read ? "read " : "allocation ") + std::to_string(nth);
      if (failed.stop == Stop::none) {
        EXPECT_TRUE(failed == whole) << what;
        continue;
      }
      EXPECT_EQ(failed.stop, Stop::read_failed) << what;
      EXPECT_EQ(failed.read_error, error) << what;
      EXPECT_LE(failed.card.size(), whole.card.size()) << what;
      EXPECT_EQ(whole.card.compare(0, failed.card.size(), failed.card), 0) << what;
    }
  }
}

// A failed write of the card file ends the run with its errno, and the card
// file holds the cards before the failure and nothing after.
TEST(Parallel, AFailedWriteEndsTheRunWithTheCardsBeforeIt) {
  TempDir dir;
  std::string path = dir.file("log"), card = dir.file("card");
  auto made = testing_support::run(GENLOG_PATH, {"--size", "200K", "--seed", "4", "--kind", "messages"});
  ASSERT_EQ(made.status, 0);
  testing_support::write_file(path, made.output);
  const std::string whole = convert(path, {}, nullptr).card;
  const StretchPlan plan = plan_for(made.output, 8192, 3);
  struct Case {
    const char* card;
    unsigned long nth;  // the failing write, 0 for none
    int error;
  };
  for (Case c : {Case{"/dev/full", 0, ENOSPC}, Case{"card", 1, EIO}, Case{"card", 3, ENOSPC}}) {
    std::string name = c.card[0] == '/' ? c.card : card;
    int log_fd = ::open(path.c_str(), O_RDONLY);
    ParallelOutcome outcome;
    {
      InputStream in(log_fd, StreamMode::text);
      OutputStream out(::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), StreamMode::text);
      OutputStream err(::open("/dev/null", O_WRONLY), StreamMode::text);
      ::LogcardRun run(in, out, err);
      sys::exempt_descriptor(err.fd());  // only the card file's writes count
      if (c.nth) sys::inject_fault(sys::Call::write, c.nth, c.error);
      outcome = convert_log_in_parallel(run, plan);
      EXPECT_EQ(sys::fault_fired(), c.nth != 0);
      sys::clear_fault();
      sys::exempt_descriptor(-1);
      EXPECT_EQ(outcome.stop, Stop::write_failed) << name << " " << c.nth;
      EXPECT_EQ(out.error(), c.error) << name << " " << c.nth;
    }
    if (name == card) {
      std::string left = testing_support::read_file(card);
      EXPECT_LT(left.size(), whole.size());
      EXPECT_EQ(whole.compare(0, left.size(), left), 0) << "write " << c.nth;
    }
  }
}

#ifdef _WIN32
TEST(Parallel, ToolGivesThePipesCardFileAndMessages) {
  POSIX_ONLY("/bin/sh or /dev/stdin to give the log through a pipe");
}
#else
// The whole tool: a log big enough to be converted in stretches gives what
// the same log read from a pipe, by the loop alone, gives.
TEST(Parallel, ToolGivesThePipesCardFileAndMessages) {
  TempDir dir;
  std::string log = dir.file("log");
  const uint64_t size = 4 * kLogStretchSize;
  auto made = testing_support::run(GENLOG_PATH, {"--size", std::to_string(size), "--seed", "5", "--kind", "mixed"});
  ASSERT_EQ(made.status, 0);
  testing_support::write_file(log, made.output);
  auto from_file = testing_support::run(LOGCARD_PATH, {log, dir.file("file.crd")});
  auto from_pipe = testing_support::run(
      "/bin/sh", {"-c", "cat \"$0\" | \"$1\" /dev/stdin \"$2\"", log, LOGCARD_PATH, dir.file("pipe.crd")});
  EXPECT_EQ(from_file.status, 0);
  EXPECT_EQ(from_pipe.status, 0);
  EXPECT_EQ(from_file.errors, from_pipe.errors);
  std::string card = testing_support::read_file(dir.file("file.crd"));
  EXPECT_GT(card.size(), size / 2);
  EXPECT_TRUE(card == testing_support::read_file(dir.file("pipe.crd")));
}
#endif

}  // namespace
