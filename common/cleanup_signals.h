// What the tools do on signals: a file size limit makes writes fail instead
// of ending the program, and an interrupt removes the files a run leaves
// unfinished (the card file of logcard, forumcard and cardbase's export,
// notepick's temporary file, its copies of logs that are no regular files
// and its half-written replacement) before the program ends as the signal
// would have ended it, so that a calling script sees the interruption. On
// Windows the interrupts are the console's Ctrl-C, Ctrl-Break and closed
// window (cleanup_signals_windows.h), and the program ends as Ctrl-C ends
// one there.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

// Ignores SIGXFSZ; makes SIGINT, SIGTERM and SIGHUP remove the armed files
// and then end the program as the signal would have. A signal ignored by
// whoever started the program stays ignored. On Windows: the console's
// handler.
void install_signal_handlers();

// The files a signal removes, one slot each.
enum class RemovalSlot { card_file, temporary, replacement, log_copies };
inline constexpr int kRemovalSlots = 4;

// Names the file a slot's signal clean-up removes; nullptr clears the slot.
// The text must stay valid until the slot is cleared. The name is removed as
// given (a link, not its target) when it names a regular file, links
// followed: a device named as the card file is never removed.
void remove_on_signal(RemovalSlot slot, const char* path);

// A slot armed from arm() on until the object goes: declared before the
// stream of its file, it is cleared only after that stream is closed.
class RemovalOnSignal {
 public:
  explicit RemovalOnSignal(RemovalSlot slot) : slot_(slot) {}
  ~RemovalOnSignal() { remove_on_signal(slot_, nullptr); }
  RemovalOnSignal(const RemovalOnSignal&) = delete;
  RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;
  void arm(const char* path) { remove_on_signal(slot_, path); }
  // Once the file is closed it is whole: a signal leaves it.
  void disarm() { remove_on_signal(slot_, nullptr); }

 private:
  RemovalSlot slot_;
};

// Holds off SIGINT, SIGTERM and SIGHUP (on Windows, the console's handler)
// while it lives, so that a file and its clean-up slot are made or removed
// together.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
#ifndef _WIN32
  sigset_t old_;
#endif
  bool blocked_;
};

// Declared around the creation of helper threads: they inherit the creating
// thread's mask, so they start with the clean-up signals blocked, and a
// signal is always taken by the run's own thread. A mask that cannot be set
// changes nothing that matters: the handler works on any thread.
class HelperThreadSignals {
 public:
  HelperThreadSignals();
  ~HelperThreadSignals();
  HelperThreadSignals(const HelperThreadSignals&) = delete;
  HelperThreadSignals& operator=(const HelperThreadSignals&) = delete;

 private:
#ifndef _WIN32
  sigset_t old_;
#endif
  bool blocked_;
};
