// Every system call and allocation of a logcard run, failed in turn: the
// status and message of that failure, inputs untouched, and a card file that
// never holds an open card.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "converter.h"
#include "fault_walk.h"
#include "messages.h"
#include "test_support.h"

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
const std::string kOldCard = "an old card file\r\n";

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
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
  std::string log_bytes = read_file(kFixtures + "lookup.log");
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
    std::vector<const char*> argv{"logcard"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    return run_logcard(static_cast<int>(argv.size()), argv.data(), err);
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
  const std::string card = read_file(kFixtures + "lookup.card");
  const std::string clean_errors = read_file(kFixtures + "lookup.stderr");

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
        if (on_card) {
          expect_failure(2, kCantWriteOutput);
        } else {
          expect_clean();  // a failed close of an input changes nothing
        }
        break;
      case Call::fstat:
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
  std::printf("logcard conversion: %zu fault points, %zu faulted runs\n", result.calls, result.runs);
}

}  // namespace
