// Stand-in until Ctrl-C and a closed console clean up as the POSIX signals do.
#include "cleanup_signals.h"

#include <atomic>

namespace {
std::atomic<const char*> removal_paths[3];
}  // namespace

void install_signal_handlers() {}

void remove_on_signal(RemovalSlot slot, const char* path) { removal_paths[static_cast<int>(slot)].store(path); }

SignalBlock::SignalBlock() : old_(), blocked_(false) {}
SignalBlock::~SignalBlock() {}

HelperThreadSignals::HelperThreadSignals() : old_(), blocked_(false) {}
HelperThreadSignals::~HelperThreadSignals() {}
