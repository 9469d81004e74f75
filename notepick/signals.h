// What notepick does on signals: a file size limit makes writes fail instead of
// ending the program, and an interrupt removes the scratch files (the
// temporary file and a half-written replacement) before the program ends, so
// that only the old output remains.
#pragma once

#include <signal.h>

namespace notepick {

// Ignores SIGXFSZ; makes SIGINT, SIGTERM and SIGHUP remove the scratch files
// and then end the program as the signal would have.
void install_signal_handlers();

enum class ScratchSlot { temporary, replacement };

// Names the file a slot's signal clean-up removes; nullptr clears the slot.
// The text must stay valid until the slot is cleared.
void remove_on_signal(ScratchSlot slot, const char* path);

// Holds off SIGINT, SIGTERM and SIGHUP while it lives, so that a file and its
// clean-up slot are made or removed together.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
  bool blocked_;
};

}  // namespace notepick
