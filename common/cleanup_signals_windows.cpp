// Windows has no signals for an interrupt: the console tells of Ctrl-C,
// Ctrl-Break and its window being closed through a handler that runs on a
// thread of its own while the run's threads go on.
#include "common/cleanup_signals_windows.h"

#include <atomic>
#include <mutex>

#include "common/cleanup_signals.h"

namespace {

std::atomic<const char*> removal_paths[kRemovalSlots];

// A file and its slot are made or removed under this lock, and the console's
// handler takes it before it looks at the slots: it then finds each file
// either armed or not yet made (or already gone).
std::recursive_mutex& removal_lock() {
  static auto* lock = new std::recursive_mutex;  // never destroyed: an event may come as the program ends
  return *lock;
}

// The longest name Windows takes, in UTF-16 units.
constexpr int kLongestName = 32768;

// Removes `path` when it names a regular file, links followed: the null
// device named as the card file stays. The file may still be open in the
// run's own thread: every descriptor of the tools shares deletion, so the
// name goes now and the data when the program ends.
void remove_if_regular(const char* path) {
  static wchar_t wide[kLongestName];  // used under the lock alone
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path, -1, wide, kLongestName) <= 0) return;
  HANDLE file = CreateFileW(wide, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;  // gone already, or a directory
  bool regular = GetFileType(file) == FILE_TYPE_DISK;
  CloseHandle(file);
  if (regular) DeleteFileW(wide);
}

}  // namespace

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  // Held until the program ends: nothing is made or removed after this.
  removal_lock().lock();
  for (auto& slot : removal_paths) {
    if (const char* path = slot.load()) remove_if_regular(path);
  }
  // At once, as a signal ends a program: no buffered output is written after
  // the files are gone.
  TerminateProcess(GetCurrentProcess(), kInterruptedStatus);
  return TRUE;
}

// Ctrl-C ignored by whoever started the program (a process group of its own)
// stays ignored: the system then calls no handler for it.
void install_signal_handlers() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void remove_on_signal(RemovalSlot slot, const char* path) {
  removal_paths[static_cast<int>(slot)].store(path);
}

SignalBlock::SignalBlock() : blocked_(true) { removal_lock().lock(); }

SignalBlock::~SignalBlock() {
  if (blocked_) removal_lock().unlock();
}

// The handler has a thread of its own: the helpers need nothing.
HelperThreadSignals::HelperThreadSignals() : blocked_(false) {}

HelperThreadSignals::~HelperThreadSignals() {}
