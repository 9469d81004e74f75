// Every system call and allocation of a forumcard run, failed in turn: the
// status and message of that failure, the log untouched, and the card file
// either replaced whole or as it was, with no new file left beside it.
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
using namespace fault_walk;
using sys::Call;
using namespace testing_support;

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
  // The file the cards go into before they take the card file's name.
  bool is_new_file(const std::string& path) const { return path.rfind(dir.file(".out.cards."), 0) == 0; }
  void expect_nothing_beside() const {
    EXPECT_EQ(testing_support::names_in(dir.path()), (std::vector<std::string>{"index.log", "out.cards"}));
  }
  int run(OutputStream& err) const { return fault_walk::run_with_args(run_forumcard, args, err); }
};

TEST(ForumcardFaultWalk, ALogOfIndexPages) {
  ForumcardFiles files;
  files.args = {files.log, files.cards};
  const std::string cards = read_file(kFixtures + "index.cards");
  std::string clean_errors;
  // The run's last fstat of the log looks at it to tell whether it may be converted
  // on several threads; when that fails, the loop alone converts it.
  files.prepare();
  const unsigned long plan_fstat = fault_walk::last_call_on([&](OutputStream& err) { return files.run(err); }, Call::fstat, files.log);

  auto check = [&](const FaultPoint& p, const Outcome& r) {
    EXPECT_EQ(read_file(files.log), files.log_bytes);
    std::string now = read_file(files.cards);
    files.expect_nothing_beside();
    auto expect_failure = [&](int status, const char* message, int error) {
      EXPECT_EQ(r.status, status) << r.errors;
      EXPECT_TRUE(ends_with(r.errors, perror_line(message, error))) << r.errors;
      EXPECT_EQ(now, kOldCards);
    };
    auto expect_clean = [&] {
      EXPECT_EQ(r.status, 0) << r.errors;
      EXPECT_EQ(r.errors, clean_errors);
      EXPECT_EQ(now, cards);
    };
    bool on_log = p.file == files.log, on_new = files.is_new_file(p.file);
    bool on_dir = p.file == files.dir.path() + "/";
    switch (p.kind) {
      case Call::open:
        if (on_log) {
          expect_failure(1, kCantOpenInput, p.error);
          EXPECT_EQ(r.errors, perror_line(kCantOpenInput, p.error));
        } else if (on_dir) {
          expect_clean();  // the flush of the rename, with the cards in place
        } else {
          expect_failure(2, kCantOpenOutput, p.error);
        }
        break;
      case Call::fstat:
        if (on_log && p.nth == plan_fstat) {
          expect_clean();
        } else if (on_new) {
          expect_failure(2, kCantWriteOutput, p.error);  // whether it holds a card
        } else {
          expect_failure(2, kCantOpenOutput, p.error);  // telling the card file from the log
        }
        break;
      case Call::lstat:
      case Call::fchmod:
        // Which file the card file is, or its permission bits for the new file.
        expect_failure(2, kCantOpenOutput, p.error);
        break;
      case Call::read:
        if (on_log) {
          expect_failure(3, kErrorProcessing, p.error);
        } else {
          expect_failure(2, kCantOpenOutput, p.error);  // the head of the old card file
        }
        break;
      case Call::write:
      case Call::rename:
        expect_failure(2, kCantWriteOutput, p.error);
        break;
      case Call::fsync:
      case Call::close:
        // Only the new file's count: nothing was written through the old
        // card file's descriptors, the log's close changes nothing, and the
        // directory is flushed with the cards in place.
        if (on_new) {
          expect_failure(2, kCantWriteOutput, p.error);
        } else {
          expect_clean();
        }
        break;
      case Call::fchown:
      case Call::sigprocmask:
        expect_clean();  // an owner kept where it may be; the clean-up needs no block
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
      {[&] { files.prepare(); }, [&](OutputStream& err) { return files.run(err); }, fault_walk::usual_errors, check});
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
                                         [&](OutputStream& err) { return files.run(err); }, fault_walk::usual_errors, check});
  EXPECT_EQ(result.clean.status, 2);
  EXPECT_EQ(result.clean.errors, perror_line(kCantOpenOutput, EINVAL));
  std::printf("forumcard refusal: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

}  // namespace
