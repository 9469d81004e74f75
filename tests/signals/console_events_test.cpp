// Ctrl-C, Ctrl-Break and a closed console window on Windows, through the
// console handler itself (a headless program has no console to send them
// to): run on a thread of its own as the system runs it, in a death test's
// child process, which it ends.
#include "common/cleanup_signals_windows.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "common/cleanup_signals.h"
#include "common/sysio.h"
#include "test_support.h"

using testing_support::file_exists;
using testing_support::TempDir;
using testing_support::write_file;

namespace {

// A death test's child on Windows runs the test again from its start: it
// works in the parent's directory, named in the environment it inherits.
class SharedDir {
 public:
  SharedDir() {
    if (const char* given = std::getenv(kVariable)) {
      path_ = given;
      return;
    }
    own_ = std::make_unique<TempDir>();
    path_ = own_->path();
    _putenv_s(kVariable, path_.c_str());
  }
  ~SharedDir() {
    if (own_) _putenv_s(kVariable, "");
  }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  static constexpr const char* kVariable = "CONSOLE_EVENTS_TEST_DIR";
  std::unique_ptr<TempDir> own_;
  std::string path_;
};

const auto kInterrupted = testing::ExitedWithCode(static_cast<int>(kInterruptedStatus));

// The console's thread, while this one goes on writing as a run would.
[[noreturn]] void console_event_while_writing(DWORD event, int fd) {
  std::thread console([event] { on_console_event(event); });
  for (;;) {
    sys::write(fd, "#E\r\n", 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(ConsoleEvents, RemoveTheOpenCardFileAndEndAsInterrupted) {
  for (DWORD event : {CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT}) {
    SharedDir dir;
    const std::string card = dir.file("out.crd"), other = dir.file("other.crd");
    write_file(other, "");
    EXPECT_EXIT(
        {
          int fd = sys::open(card.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (fd < 0) std::_Exit(3);
          remove_on_signal(RemovalSlot::card_file, card.c_str());
          console_event_while_writing(event, fd);
        },
        kInterrupted, "")
        << event;
    EXPECT_FALSE(file_exists(card)) << event;
    EXPECT_TRUE(file_exists(other)) << event;  // only the armed file goes
  }
}

// The null device and a directory are never removed; a slot of an
// unfinished file that is gone already is no fault.
TEST(ConsoleEvents, LeaveWhatIsNoRegularFile) {
  SharedDir dir;
  const std::string folder = dir.file("folder"), gone = dir.file("gone.tmp");
  std::filesystem::create_directory(folder);
  EXPECT_EXIT(
      {
        remove_on_signal(RemovalSlot::card_file, "NUL");
        remove_on_signal(RemovalSlot::temporary, folder.c_str());
        remove_on_signal(RemovalSlot::replacement, gone.c_str());
        std::thread console([] { on_console_event(CTRL_C_EVENT); });
        console.join();
      },
      kInterrupted, "");
  EXPECT_TRUE(file_exists(folder));
  FILE* null_device = std::fopen("NUL", "w");
  EXPECT_NE(null_device, nullptr);
  if (null_device) std::fclose(null_device);
}

// While a file and its slot are being made, the handler waits: it finds the
// file armed once the block is over, and removes it then.
TEST(ConsoleEvents, WaitForTheFileAndItsSlot) {
  SharedDir dir;
  const std::string scratch = dir.file("scratch.tmp");
  EXPECT_EXIT(
      {
        std::thread console;
        {
          SignalBlock block;
          console = std::thread([] { on_console_event(CTRL_C_EVENT); });
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          write_file(scratch, "partial");
          remove_on_signal(RemovalSlot::temporary, scratch.c_str());
          std::fputs("made\n", stderr);
          std::fflush(stderr);
        }
        console.join();
      },
      kInterrupted, "made");
  EXPECT_FALSE(file_exists(scratch));
}

// Other events (a log-off, a shutdown) go on to the system's handler.
TEST(ConsoleEvents, PassTheOthersOn) {
  TempDir dir;
  const std::string card = dir.file("out.crd");
  write_file(card, "");
  remove_on_signal(RemovalSlot::card_file, card.c_str());
  for (DWORD event : {CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) EXPECT_FALSE(on_console_event(event)) << event;
  remove_on_signal(RemovalSlot::card_file, nullptr);
  EXPECT_TRUE(file_exists(card));
}

}  // namespace
