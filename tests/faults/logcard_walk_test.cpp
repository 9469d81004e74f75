// Every system call and allocation of a logcard run, failed in turn: the
// status and message of that failure, inputs untouched, and the card file
// either replaced whole or as it was, with no new file left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "fault_walk.h"
#include "logcard/converter.h"
#include "logcard/messages.h"
#include "test_support.h"

using namespace logcard;

using namespace fault_walk;
using sys::Call;
using namespace testing_support;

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
  bool card_before = true;  // an earlier card file stands at `card`

  void prepare() const {
    for (const std::string& name : testing_support::names_in(dir.path())) {
      if (is_new_file(dir.file(name))) std::remove(dir.file(name).c_str());
    }
    write_file(log, log_bytes);
    write_file(handles, handle_bytes);
    write_file(forums, forum_bytes);
    if (card_before) {
      write_file(card, kOldCard);
    } else {
      std::remove(card.c_str());
    }
  }
  int run(OutputStream& err) const { return fault_walk::run_with_args(run_logcard, args, err); }
  // The file the cards go into before they take the card file's name.
  bool is_new_file(const std::string& path) const { return path.rfind(dir.file(".out.card."), 0) == 0; }
  // The directory, as its flush names it.
  bool is_directory(const std::string& path) const { return path == dir.path() + "/"; }
  // What a run leaves in the directory: the inputs and the card file alone.
  void expect_nothing_beside() const {
    EXPECT_EQ(testing_support::names_in(dir.path()),
              (std::vector<std::string>{"forums.txt", "handles.txt", "lookup.log", "out.card"}));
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
  // The run's last fstat of the log looks at it to tell whether it may be converted
  // on several threads; when that fails, the loop alone converts it.
  files.prepare();
  const unsigned long plan_fstat = fault_walk::last_call_on([&](OutputStream& err) { return files.run(err); }, Call::fstat, files.log);

  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    std::string now = read_file(files.card);
    bool on_log = p.file == files.log, on_card = p.file == files.card, on_new = files.is_new_file(p.file);
    bool on_list = p.file == files.handles || p.file == files.forums;
    auto expect_failure = [&](int status, const char* message) {
      EXPECT_EQ(r.status, status) << r.errors;
      EXPECT_TRUE(ends_with(r.errors, perror_line(message, p.error))) << r.errors;
      EXPECT_EQ(r.errors.find("\x8f\x88\x97\x9d"), std::string::npos) << "a summary after a failure";
      EXPECT_EQ(now, kOldCard);
      files.expect_nothing_beside();
    };
    auto expect_clean = [&] {
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(r.errors, clean_errors);
      EXPECT_EQ(now, card);
      files.expect_nothing_beside();
    };
    switch (p.kind) {
      case Call::open:
        if (on_log) {
          expect_failure(1, kCantOpenInput);
          EXPECT_EQ(r.errors, perror_line(kCantOpenInput, p.error));
        } else if (on_card || on_new) {
          expect_failure(2, kCantOpenOutput);
        } else if (files.is_directory(p.file)) {
          expect_clean();  // the flush of the rename, with the cards in place
        } else {
          ASSERT_TRUE(on_list) << p.file;
          expect_failure(4, kCantOpenOption);
        }
        break;
      case Call::read:
        if (on_log) {
          expect_failure(3, kErrorProcessing);
        } else if (on_card) {
          expect_failure(2, kCantOpenOutput);  // the head of the old card file
        } else {
          ASSERT_TRUE(on_list) << p.file;
          expect_failure(1, kCantOpenInput);
        }
        break;
      case Call::write:
      case Call::rename:
        ASSERT_TRUE(on_new) << p.file;
        expect_failure(2, kCantWriteOutput);
        break;
      case Call::fsync:
        if (on_new) {
          expect_failure(2, kCantWriteOutput);
        } else {
          expect_clean();  // the directory's, with the cards in place
        }
        break;
      case Call::close:
        // Through the old card file's descriptors nothing was written; a
        // failed close of an input changes nothing.
        if (on_new) {
          expect_failure(2, kCantWriteOutput);
        } else {
          expect_clean();
        }
        break;
      case Call::fstat:
        if (on_log && p.nth == plan_fstat) {
          expect_clean();
        } else if (on_new) {
          expect_failure(2, kCantWriteOutput);  // whether it holds a card
        } else {
          expect_failure(2, kCantOpenOutput);  // telling whether the card file is an input
        }
        break;
      case Call::stat:
      case Call::lstat:
      case Call::fchmod:
        // Whether a list is the card file, which file the card file is, or
        // its permission bits for the new file: it is not replaced.
        expect_failure(2, kCantOpenOutput);
        break;
      case Call::fchown:
      case Call::sigprocmask:
        expect_clean();  // an owner kept where it may be; the clean-up needs no block
        break;
      case Call::allocation:
        // A lookup table without memory stays empty, without a word (and
        // the cards come out as without that list); a stream buffer ends the run.
        if (r.status == 0) {
          EXPECT_EQ(r.errors.find(": "), std::string::npos) << r.errors;
          EXPECT_EQ(r.errors.substr(0, kBannerLength), clean_errors.substr(0, kBannerLength));
          expect_cards_closed(now);
          files.expect_nothing_beside();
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
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 2);
  EXPECT_EQ(result.clean.errors, refused);
  std::printf("logcard, log as card file: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// A log with nothing to convert: the card file stays as it was whatever
// fails, and a fault never gives a wrong status.
TEST(LogcardFaultWalk, ALogWithNothingToConvert) {
  LogcardFiles files;
  files.log_bytes = read_file(kFixtures + "nothing.log");
  files.args = {files.log, files.card};
  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    EXPECT_EQ(read_file(files.card), kOldCard);
    if (r.status == 0) {
      EXPECT_EQ(r.errors, std::string(kBanner, kBannerLength - 1) + "\r\n");
    } else {
      EXPECT_TRUE(p.kind == Call::open || p.kind == Call::read || p.kind == Call::fstat || p.kind == Call::lstat ||
                  p.kind == Call::fchmod || p.kind == Call::allocation)
          << r.status;
      EXPECT_NE(r.errors.find(": "), std::string::npos) << r.errors;
    }
    // The new file stays only where removing it failed.
    if (p.kind != Call::unlink) files.expect_nothing_beside();
  };
  fault_walk::Walk walk = walk_over(files, check);
  files.prepare();
  EXPECT_EQ(fault_walk::run_captured([&](OutputStream& err) { return files.run(err); }).status, 0);
  EXPECT_EQ(read_file(files.card), kOldCard);
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 0);
  std::printf("logcard, nothing converted: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// A card file not there before: whatever fails, the name stays free or holds
// the whole conversion, and nothing of the run's is left beside it.
TEST(LogcardFaultWalk, ANewCardFile) {
  LogcardFiles files;
  files.card_before = false;
  files.args = {files.log, files.card};
  files.prepare();
  const Outcome clean = fault_walk::run_captured([&](OutputStream& err) { return files.run(err); });
  ASSERT_EQ(clean.status, 0) << clean.errors;
  const std::string card = read_file(files.card);
  const std::vector<std::string> inputs{"forums.txt", "handles.txt", "lookup.log"};
  auto check = [&](const FaultPoint& p, const Outcome& r) {
    files.expect_inputs_untouched();
    std::vector<std::string> names = testing_support::names_in(files.dir.path());
    if (r.status == 0) {
      EXPECT_EQ(r.errors, clean.errors);
      EXPECT_EQ(read_file(files.card), card);
      files.expect_nothing_beside();
    } else {
      EXPECT_NE(r.errors.find(": "), std::string::npos) << r.errors;
      EXPECT_EQ(names, inputs) << p.describe();
    }
  };
  fault_walk::Walk walk = walk_over(files, check);
  auto result = fault_walk::walk_faults(walk);
  EXPECT_EQ(result.clean.status, 0);
  std::printf("logcard, a new card file: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// A directory that takes no new file (EACCES, EPERM), holding a card file
// that may be written: the cards go into the card file itself, which is
// emptied once the refusals are passed and removed when no card comes.
TEST(LogcardFaults, ADirectoryThatTakesNoNewFileGetsTheCardsInPlace) {
  LogcardFiles files;
  const std::string new_file = files.dir.file(".out.card." + std::to_string(::getpid()) + "-0.new");
  const std::string nothing = files.dir.file("nothing.log");
  write_file(nothing, read_file(kFixtures + "nothing.log"));
  enum CardAfter { converted, emptied, removed };
  const struct {
    std::vector<std::string> args;
    int status;
    CardAfter after;
  } cases[] = {
      {{files.log, files.card, "/H" + files.handles, "/B" + files.forums}, 0, converted},
      {{files.log, files.card, "/H" + files.dir.file("missing.txt")}, 4, emptied},
      {{nothing, files.card}, 0, removed},
  };
  for (const auto& c : cases) {
    files.args = c.args;
    files.prepare();
    Outcome clean = fault_walk::run_captured([&](OutputStream& err) { return files.run(err); });
    const std::string cards = read_file(files.card);
    files.prepare();
    unsigned long nth = fault_walk::last_call_on([&](OutputStream& err) { return files.run(err); }, Call::open, new_file);
    ASSERT_NE(nth, 0u) << c.args[0];
    for (int error : {EACCES, EPERM}) {
      files.prepare();
      struct stat before, after;
      ASSERT_EQ(::stat(files.card.c_str(), &before), 0);
      Outcome r = fault_walk::run_captured([&](OutputStream& err) { return files.run(err); },
                                           [&] { sys::inject_fault(Call::open, nth, error); });
      EXPECT_TRUE(r.fired);
      EXPECT_EQ(r.status, c.status) << r.errors;
      EXPECT_EQ(r.errors, clean.errors);
      if (c.after == removed) {
        EXPECT_FALSE(testing_support::file_exists(files.card));
        continue;
      }
      ASSERT_EQ(::stat(files.card.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
      EXPECT_EQ(read_file(files.card), c.after == converted ? cards : "");
    }
  }
}

#ifdef _WIN32
TEST(LogcardFaults, AReadFailingInsideALineHandsOverThePiece) {
  POSIX_ONLY("/proc/self/fd to open a pipe by name");
}
#else
// The log comes through a pipe that holds a note cut inside a body line; the
// next read fails. Into a pipe, written directly, the piece is copied as a
// line and the card is closed; an absent card file stays absent.
TEST(LogcardFaults, AReadFailingInsideALineHandsOverThePiece) {
  std::string log = "Note 0001  93/12/05 22:10  (PCOM01)\r\n[ BASENOTE ] 0001\r\nTitle: t\r\n"
                    "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\nwhole line\r\nhalf a li";
  testing_support::TempDir dir;
  int cards[2];
  ASSERT_EQ(::pipe(cards), 0);
  const std::string pipe_card = "/proc/self/fd/" + std::to_string(cards[1]);
  for (const std::string& card_name : {pipe_card, dir.file("out.card")}) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ASSERT_EQ(::write(pipe_fds[1], log.data(), log.size()), static_cast<ssize_t>(log.size()));
    std::string log_name = "/proc/self/fd/" + std::to_string(pipe_fds[0]);
    const char* argv[] = {log_name.c_str(), card_name.c_str()};
    // The first read takes what the pipe holds; the second fails.
    Outcome r = fault_walk::run_captured([&](OutputStream& err) { return run_logcard(argv, err); },
                                         [] { sys::inject_fault(Call::read, 2, EIO); });
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    EXPECT_TRUE(r.fired);
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(ends_with(r.errors, perror_line(kErrorProcessing, EIO))) << r.errors;
  }
  ::close(cards[1]);
  std::string card;
  char block[4096];
  for (ssize_t n; (n = ::read(cards[0], block, sizeof block)) > 0;) card.append(block, static_cast<size_t>(n));
  ::close(cards[0]);
  EXPECT_TRUE(ends_with(card, "Size 1 bytes Date: Sun 12/05/93 From: PXA01234\r\nwhole line\r\nhalf a li\r\n#E\r\n\r\n"))
      << card;
  EXPECT_TRUE(testing_support::names_in(dir.path()).empty());
}
#endif

}  // namespace
