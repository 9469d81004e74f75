#include "common/cleanup_signals.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "common/sysio.h"

namespace {

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<const char*> removal_paths[kRemovalSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

// Only async-signal-safe calls here; the handler is reset to the default
// action before it runs, so raising the signal again ends the program.
extern "C" void remove_unfinished_files(int sig) {
  for (auto& slot : removal_paths) {
    const char* path = slot.load();
    struct stat st;
    if (path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path);
  }
  ::raise(sig);
}

sigset_t cleanup_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  return set;
}

}  // namespace

void install_signal_handlers() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sys::sigaction(SIGXFSZ, &ignore, nullptr);

  for (int sig : kCleanupSignals) {
    struct sigaction old;
    // A signal ignored by whoever started us stays ignored.
    if (sys::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction cleanup = {};
    cleanup.sa_handler = remove_unfinished_files;
    // The other clean-up signals wait; this one, raised again, ends the program.
    cleanup.sa_mask = cleanup_signal_set();
    sigdelset(&cleanup.sa_mask, sig);
    cleanup.sa_flags = SA_RESETHAND | SA_NODEFER;
    sys::sigaction(sig, &cleanup, nullptr);
  }
}

void remove_on_signal(RemovalSlot slot, const char* path) {
  removal_paths[static_cast<int>(slot)].store(path);
}

SignalBlock::SignalBlock() {
  sigset_t set = cleanup_signal_set();
  blocked_ = sys::sigprocmask(SIG_BLOCK, &set, &old_) == 0;
}

SignalBlock::~SignalBlock() {
  if (blocked_) sys::sigprocmask(SIG_SETMASK, &old_, nullptr);
}

HelperThreadSignals::HelperThreadSignals() {
  sigset_t set = cleanup_signal_set();
  blocked_ = ::pthread_sigmask(SIG_BLOCK, &set, &old_) == 0;
}

HelperThreadSignals::~HelperThreadSignals() {
  if (blocked_) ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}
