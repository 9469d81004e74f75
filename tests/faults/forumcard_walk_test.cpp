// Every system call and allocation of a forumcard run, failed in turn: the
// status and message of that failure, the log untouched, and a card file that
// holds only whole card groups.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fault_walk.h"
#include "forumcard/messages.h"
#include "forumcard/run.h"
#include "test_support.h"

using namespace forumcard;

using namespace forumcard_text;
using fault_walk::ends_with;
using fault_walk::FaultPoint;
using fault_walk::Outcome;
using fault_walk::perror_line;
using sys::Call;
using testing_support::read_file;
using testing_support::write_file;

namespace {

const std::string kFixtures = std::string(FIXTURES_DIR) + "/forumcard/";
const std::string kOldCards = "#S\r\n#Told cards\r\n";

struct ForumcardFiles {
  testing_support::TempDir dir;
  std::string log = dir.file("index.log"), cards = dir.file("out.cards");
  std::string log_bytes = read_file(kFixtures + "index.log");
  std::vector<std::string> args;

  void prepare() const {
    write_file(log, log_bytes);
    write_file(cards, kOldCards);
  }
  int run(OutputStream& err) const {
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    return run_forumcard(argv, err);
  }
};

std::vector<int> errors_for(Call kind) {
  return kind == Call::allocation ? std::vector<int>{ENOMEM} : fault_walk::usual_errors(kind);
}

TEST(ForumcardFaultWalk, ALogOfIndexPages) {
  ForumcardFiles files;
  files.args = {files.log, files.cards};
  const std::string cards = read_file(kFixtures + "index.cards");
  std::string clean_errors;
  // The run's last fstat looks at the log to tell whether it may be converted
  // on several threads; when that fails, the loop alone converts it.
  files.prepare();
  const unsigned long plan_fstat = fault_walk::calls_of([&](OutputStream& err) { return files.run(err); }, Call::fstat);

  auto check = [&](const FaultPoint& p, const Outcome& r) {
    EXPECT_EQ(read_file(files.log), files.log_bytes);
    std::string now = read_file(files.cards);
    auto expect_failure = [&](int status, const char* message, int error) {
      EXPECT_EQ(r.status, status) << r.errors;
      EXPECT_TRUE(ends_with(r.errors, perror_line(message, error))) << r.errors;
    };
    bool on_log = p.file == files.log;
    switch (p.kind) {
      case Call::open:
        if (on_log) {
          expect_failure(1, kCantOpenInput, p.error);
          EXPECT_EQ(r.errors, perror_line(kCantOpenInput, p.error));
        } else {
          expect_failure(2, kCantOpenOutput, p.error);
        }
        EXPECT_EQ(now, kOldCards);
        break;
      case Call::fstat:
        if (on_log && p.nth == plan_fstat) {
          EXPECT_EQ(r.status, 0) << r.errors;
          EXPECT_EQ(r.errors, clean_errors);
          EXPECT_EQ(now, cards);
          break;
        }
        [[fallthrough]];
      case Call::ftruncate:
        // Telling the card file from the log, or emptying it: it stays as it was.
        expect_failure(2, kCantOpenOutput, p.error);
        EXPECT_EQ(now, kOldCards);
        break;
      case Call::read:
        if (!on_log) {
          // The head of the old card file, looked at before it is emptied.
          expect_failure(2, kCantOpenOutput, p.error);
          EXPECT_EQ(now, kOldCards);
          break;
        }
        expect_failure(3, kErrorProcessing, p.error);
        // Whole card groups only: what the lines read so far gave.
        EXPECT_EQ(cards.compare(0, now.size(), now), 0) << now;
        EXPECT_TRUE(now.empty() || ends_with(now, "#E\r\n")) << now;
        break;
      case Call::write:
        expect_failure(2, kCantWriteOutput, p.error);
        EXPECT_EQ(cards.compare(0, now.size(), now), 0) << now;
        break;
      case Call::close:
        // A failed close of the log changes nothing, nor does one of the
        // descriptor the card file's head was read through (the first close).
        if (on_log || p.nth == 1) {
          EXPECT_EQ(r.status, 0) << r.errors;
          EXPECT_EQ(r.errors, clean_errors);
          EXPECT_EQ(now, cards);
        } else {
          expect_failure(2, kCantWriteOutput, p.error);
        }
        break;
      case Call::allocation:
        expect_failure(3, kErrorProcessing, ENOMEM);
        break;
      default:
        ADD_FAILURE() << "forumcard made a call the walk does not judge";
    }
  };
  files.prepare();
  clean_errors = fault_walk::run_captured([&](OutputStream& err) { return files.run(err); }).errors;
  auto result = fault_walk::walk_faults(
      {[&] { files.prepare(); }, [&](OutputStream& err) { return files.run(err); }, errors_for, check});
  EXPECT_EQ(result.clean.status, 0);
  EXPECT_EQ(read_file(files.cards), cards);
  std::printf("forumcard: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

// The card file is the log under another name: whatever fails, the log keeps
// every byte.
TEST(ForumcardFaultWalk, ACardFileThatIsTheLogIsRefused) {
  ForumcardFiles files;
  std::string link = files.dir.file("same.log");
  files.prepare();
  ASSERT_EQ(::link(files.log.c_str(), link.c_str()), 0);
  files.args = {files.log, link};
  auto check = [&](const FaultPoint& p, const Outcome& r) {
    EXPECT_EQ(read_file(files.log), files.log_bytes);
    if (p.kind == Call::open && p.file == files.log) {
      EXPECT_EQ(r.status, 1);
    } else if (p.kind == Call::allocation) {
      EXPECT_EQ(r.status, 3);
    } else {
      EXPECT_EQ(r.status, 2);
      bool refused = ends_with(r.errors, perror_line(kCantOpenOutput, EINVAL));
      EXPECT_TRUE(refused || ends_with(r.errors, perror_line(kCantOpenOutput, p.error))) << r.errors;
    }
  };
  auto result = fault_walk::walk_faults({[&] { write_file(files.log, files.log_bytes); },
                                         [&](OutputStream& err) { return files.run(err); }, errors_for, check});
  EXPECT_EQ(result.clean.status, 2);
  EXPECT_EQ(result.clean.errors, perror_line(kCantOpenOutput, EINVAL));
  std::printf("forumcard refusal: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

}  // namespace
