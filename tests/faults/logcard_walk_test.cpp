// Every system call and allocation of a logcard run, failed in turn: the
// status and message of that failure, inputs untouched, and a card file that
// never holds an open card.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fault_walk.h"
#include "logcard/converter.h"
#include "logcard/messages.h"
#include "test_support.h"

using namespace logcard;

using fault_walk::ends_with;
using fault_walk::FaultPoint;
using fault_walk::Outcome;
using fault_walk::perror_line;
using sys::Call;
using testing_support::read_file;
using testing_support::write_file;

namespace {

const std::string kFixtures = std::string(FIXTURES_DIR) + "/logcard/";
const size_t kBannerLength = sizeof kBanner - 1;
const std::string kOldCard = "#S\r\nan old card file\r\n";

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A base note whose body runs past the first block of the log, so that a read
// fails inside a body line.
std::string long_base_note() {
  std::string note = "Note 0009  93/12/05 22:10  (PCOM01)\r\n[ BASENOTE ] 0009\r\nTitle: long\r\n"
                     "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\n";
  for (int i = 0; i < 700; ++i) note += "line " + std::to_string(i) + ": " + std::string(180, 'x') + "\r\n";
  return note;
}

// A card file that a failed read ended: every card in it is closed.
void expect_cards_closed(const std::string& card) {
  EXPECT_EQ(count_of(card, "#S\r\n"), count_of(card, "#E\r\n\r\n")) << card;
  EXPECT_TRUE(card.empty() || ends_with(card, "#E\r\n\r\n")) << card;
}

// The log, the two lists and the card file of one run, put back before each.
struct LogcardFiles {
  testing_support::TempDir dir;
  std::string log = dir.file("lookup.log"), card = dir.file("out.card");
  std::string handles = dir.file("handles.txt"), forums = dir.file("forums.txt");
  std::string log_bytes = read_file(kFixtures + "lookup.log") + long_base_note();
  std::string handle_bytes = read_file(kFixtures + "handles.txt");
  std::string forum_bytes = read_file(kFixtures + "forums.txt");
  std::vector<std::string> args;

  void prepare() const {
    write_file(log, log_bytes);
    write_file(handles, handle_bytes);
    write_file(forums, forum_bytes);
    write_file(card, kOldCard);
  }
  int run(OutputStream& err) const {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return run_logcard(argv, err);
  }
  void expect_inputs_untouched() const {
    EXPECT_EQ(read_file(log), log_bytes);
    EXPECT_EQ(read_file(handles), handle_bytes);
    EXPECT_EQ(read_file(forums), forum_bytes);
  }
};

fault_walk::Walk walk_over(const LogcardFiles& files, std::function<void(const FaultPoint&, const Outcome&)> check) {
  return {[&files] { files.prepare(); }, [&files](OutputStream& err) { return files.run(err); },
          fault_walk::usual_errors, std::move(check)};
}

TEST(LogcardFaultWalk, AConversionWithBothLists) {
  LogcardFiles files;
  files.args = {files.log, files.card, "/H" + files.handles, "/B" + files.forums};
  // The fixture's cards, then the long note's.
  files.prepare();
  Outcome clean = fault_walk::run_captured([&](OutputStream& err) { return files.run(err); });
  ASSERT_EQ(clean.status, 0) << clean.errors;
  const std::string card = read_file(files.card);
  const std::string clean_errors = clean.errors;
  ASSERT_EQ(card.substr(0, read_file(kFixtures + "lookup.card").size()), read_file(kFixtures + "lookup.card"));
  ASSERT_NE(card.find("line 699: "), std::string::npos);
  // The run's last fstat looks at the log to tell whether it may be converted
  // on several threads; when that fails, the loop alone converts it.
  files.prepare();
  const unsigned long plan_fstat = fault_walk::calls_of([&](OutputStream& err) { return files.run(err); }, Call::fstat);

  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    std::string now = read_file(files.card);
    bool on_log = p.file == files.log, on_card = p.file == files.card;
    bool on_list = p.file == files.handles || p.file == files.forums;
    auto expect_failure = [&](int status, const char* message) {
      EXPECT_EQ(r.status, status) << r.errors;
      EXPECT_TRUE(ends_with(r.errors, perror_line(message, p.error))) << r.errors;
      EXPECT_EQ(r.errors.find("\x8f\x88\x97\x9d"), std::string::npos) << "a summary after a failure";
    };
    auto expect_clean = [&] {
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(r.errors, clean_errors);
      EXPECT_EQ(now, card);
    };
    switch (p.kind) {
      case Call::open:
        if (on_log) {
          expect_failure(1, kCantOpenInput);
          EXPECT_EQ(r.errors, perror_line(kCantOpenInput, p.error));
          EXPECT_EQ(now, kOldCard);
        } else if (on_card) {
          expect_failure(2, kCantOpenOutput);
          EXPECT_EQ(now, kOldCard);
        } else {
          ASSERT_TRUE(on_list) << p.file;
          expect_failure(4, kCantOpenOption);
          EXPECT_EQ(now, "");
        }
        break;
      case Call::read:
        if (on_log) {
          expect_failure(3, kErrorProcessing);
          expect_cards_closed(now);
          // What was read before the failure is in the card, the piece of a
          // line included, and nothing more: the card is the clean one cut
          // short, then closed.
          std::string head = now.substr(0, now.size() - std::string("#E\r\n\r\n").size());
          bool cut_in_line = card.compare(0, head.size(), head) != 0;
          if (cut_in_line) head.resize(head.size() - 2);  // the line end added before "#E"
          EXPECT_EQ(card.compare(0, head.size(), head), 0) << head;
        } else if (on_card) {
          // The head of the old card file, looked at before it is emptied.
          expect_failure(2, kCantOpenOutput);
          EXPECT_EQ(now, kOldCard);
        } else {
          ASSERT_TRUE(on_list) << p.file;
          expect_failure(1, kCantOpenInput);
          EXPECT_EQ(now, "");
        }
        break;
      case Call::write:
        ASSERT_TRUE(on_card) << p.file;
        expect_failure(2, kCantWriteOutput);
        break;
      case Call::close:
        // The first close is that of the descriptor the card file's head was
        // read through: nothing was written through it.
        if (on_card && p.nth != 1) {
          expect_failure(2, kCantWriteOutput);
        } else {
          expect_clean();  // a failed close of an input changes nothing
        }
        break;
      case Call::fstat:
        if (on_log && p.nth == plan_fstat) {
          expect_clean();
          break;
        }
        [[fallthrough]];
      case Call::ftruncate:
        // Telling whether the card file is an input, or emptying it.
        expect_failure(2, kCantOpenOutput);
        EXPECT_EQ(now, kOldCard);
        break;
      case Call::stat:
        if (on_card) {
          expect_clean();  // only asks whether the card file was there before
        } else {
          // Whether a list is the card file cannot be told: it is not emptied.
          expect_failure(2, kCantOpenOutput);
          EXPECT_EQ(now, kOldCard);
        }
        break;
      case Call::allocation:
        // A lookup table without memory stays empty, without a word (and
        // the cards come out as without that list); a stream buffer ends the run.
        if (r.status == 0) {
          EXPECT_EQ(r.errors.find(": "), std::string::npos) << r.errors;
          EXPECT_EQ(r.errors.substr(0, kBannerLength), clean_errors.substr(0, kBannerLength));
          expect_cards_closed(now);
        } else {
          expect_failure(3, kErrorProcessing);
          EXPECT_EQ(p.error, ENOMEM);
        }
        break;
      default:
        ADD_FAILURE() << "logcard made a call the walk does not judge";
    }
  };
  fault_walk::Walk walk = walk_over(files, check);
  walk.errors = [](Call kind) { return kind == Call::allocation ? std::vector<int>{ENOMEM} : fault_walk::usual_errors(kind); };
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 0);
  EXPECT_EQ(result.clean.errors, clean_errors);
  EXPECT_EQ(read_file(files.card), card);
  EXPECT_GE(std::count_if(result.clean.trace.begin(), result.clean.trace.end(),
                          [&](const sys::TracedCall& c) { return c.kind == Call::read && c.file == files.log; }),
            3) << "the log is read in more than one block";
  std::printf("logcard conversion: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// `logcard a.log h.txt /Hh.txt`: the card file is the handle list. Whatever
// call fails, neither list nor log loses a byte.
TEST(LogcardFaultWalk, ACardFileThatIsAnInputIsRefused) {
  LogcardFiles files;
  files.args = {files.log, files.handles, "/H" + files.handles};
  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    if (p.kind == Call::open && p.file == files.log) {
      EXPECT_EQ(r.status, 1);
    } else if (p.kind == Call::allocation) {
      EXPECT_EQ(r.status, 3);
      EXPECT_TRUE(ends_with(r.errors, perror_line(kErrorProcessing, ENOMEM))) << r.errors;
    } else {
      EXPECT_EQ(r.status, 2);
      bool refused = ends_with(r.errors, perror_line(kCantOpenOutput, EINVAL));
      EXPECT_TRUE(refused || ends_with(r.errors, perror_line(kCantOpenOutput, p.error))) << r.errors;
    }
  };
  fault_walk::Walk walk = walk_over(files, check);
  walk.errors = [](Call kind) { return kind == Call::allocation ? std::vector<int>{ENOMEM} : fault_walk::usual_errors(kind); };
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 2);
  EXPECT_EQ(result.clean.errors, perror_line(kCantOpenOutput, EINVAL));
  std::printf("logcard refusal: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// `logcard my1.crd my1.log`: the log named as the card file is no card file.
// Whatever call fails, it keeps every byte.
TEST(LogcardFaultWalk, ALogNamedAsTheCardFileIsRefused) {
  LogcardFiles files;
  files.args = {files.card, files.log};
  const std::string refused = "Can't open output file: " + files.log + " is not a card file\r\n";
  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    EXPECT_EQ(read_file(files.card), kOldCard);
    if (p.kind == Call::open && p.file == files.card) {
      EXPECT_EQ(r.status, 1);
    } else if (p.kind == Call::allocation) {
      EXPECT_EQ(r.status, 3);
    } else if (p.kind == Call::close) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.errors, refused);
    } else {
      EXPECT_EQ(r.status, 2);
      EXPECT_TRUE(r.errors == refused || r.errors == perror_line(kCantOpenOutput, p.error)) << r.errors;
    }
  };
  fault_walk::Walk walk = walk_over(files, check);
  walk.errors = [](Call kind) { return kind == Call::allocation ? std::vector<int>{ENOMEM} : fault_walk::usual_errors(kind); };
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 2);
  EXPECT_EQ(result.clean.errors, refused);
  std::printf("logcard, log as card file: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// A log with nothing to convert: its card file goes at the end, and a fault
// there leaves at most an empty card file behind, never a wrong status.
TEST(LogcardFaultWalk, ALogWithNothingToConvert) {
  LogcardFiles files;
  files.log_bytes = read_file(kFixtures + "nothing.log");
  files.args = {files.log, files.card};
  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    std::string now = testing_support::file_exists(files.card) ? read_file(files.card) : "(removed)";
    if (r.status == 0) {
      EXPECT_TRUE(now == "(removed)" || now.empty()) << now;
      EXPECT_EQ(r.errors, std::string(kBanner, kBannerLength - 1) + "\r\n");
    } else {
      EXPECT_TRUE(p.kind == Call::open || p.kind == Call::read || p.kind == Call::write || p.kind == Call::close ||
                  p.kind == Call::fstat || p.kind == Call::ftruncate || p.kind == Call::allocation)
          << r.status;
      EXPECT_NE(r.errors.find(": "), std::string::npos) << r.errors;
    }
  };
  fault_walk::Walk walk = walk_over(files, check);
  walk.errors = [](Call kind) { return kind == Call::allocation ? std::vector<int>{ENOMEM} : fault_walk::usual_errors(kind); };
  files.prepare();
  EXPECT_EQ(fault_walk::run_captured([&](OutputStream& err) { return files.run(err); }).status, 0);
  EXPECT_FALSE(testing_support::file_exists(files.card));
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 0);
  std::printf("logcard, nothing converted: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

#ifdef _WIN32
TEST(LogcardFaults, AReadFailingInsideALineHandsOverThePiece) {
  POSIX_ONLY("/proc/self/fd to open a pipe by name");
}
#else
// The log comes through a pipe that holds a note cut inside a body line; the
// next read fails. The piece is copied as a line and the card is closed.
TEST(LogcardFaults, AReadFailingInsideALineHandsOverThePiece) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  std::string log = "Note 0001  93/12/05 22:10  (PCOM01)\r\n[ BASENOTE ] 0001\r\nTitle: t\r\n"
                    "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\nwhole line\r\nhalf a li";
  ASSERT_EQ(::write(pipe_fds[1], log.data(), log.size()), static_cast<ssize_t>(log.size()));
  testing_support::TempDir dir;
  std::string log_name = "/proc/self/fd/" + std::to_string(pipe_fds[0]), card_name = dir.file("out.card");
  const char* argv[] = {log_name.c_str(), card_name.c_str()};
  // The first read takes what the pipe holds; the second fails.
  Outcome r = fault_walk::run_captured([&](OutputStream& err) { return run_logcard(argv, err); },
                                       [] { sys::inject_fault(Call::read, 2, EIO); });
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  EXPECT_TRUE(r.fired);
  EXPECT_EQ(r.status, 3);
  EXPECT_TRUE(ends_with(r.errors, perror_line(kErrorProcessing, EIO))) << r.errors;
  std::string card = read_file(card_name);
  EXPECT_TRUE(ends_with(card, "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\nwhole line\r\nhalf a li\r\n#E\r\n\r\n"))
      << card;
}
#endif

}  // namespace
