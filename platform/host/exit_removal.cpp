/*
 * Keeps a fixed table of paths to unlink on the way out. AddExitRemoval registers the atexit hook
 * once and fills the first free slot. DropExitRemoval frees every slot holding the path, and
 * RemoveExitFiles unlinks and frees each used slot.
 */
#include "platform/host/exit_removal.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace okapi::platform::host {

namespace {

struct Slot {
  volatile sig_atomic_t used = 0;
  std::array<char, kExitRemovalPathBytes> path{};
};

struct ExitRemovals {
  std::array<Slot, kExitRemovalSlots> slots{};
  bool exit_hook = false;
};
ExitRemovals removals;

bool Same(const Slot& slot, std::string_view path) {
  return std::strlen(slot.path.data()) == path.size() &&
         std::memcmp(slot.path.data(), path.data(), path.size()) == 0;
}

}  // namespace

bool AddExitRemoval(std::string_view path) {
  // An empty path, or one leaving no room for the closing NUL, is refused.
  if (path.empty() || path.size() >= kExitRemovalPathBytes) return false;
  if (!removals.exit_hook) {
    std::atexit(RemoveExitFiles);
    removals.exit_hook = true;
  }
  for (Slot& slot : removals.slots) {
    if (slot.used) continue;
    std::memcpy(slot.path.data(), path.data(), path.size());
    slot.path[path.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the path first, then the flag
    slot.used = 1;
    return true;
  }
  return false;
}

void DropExitRemoval(std::string_view path) {
  for (Slot& slot : removals.slots) {
    if (slot.used && Same(slot, path)) slot.used = 0;
  }
}

void RemoveExitFiles() {
  for (Slot& slot : removals.slots) {
    if (!slot.used) continue;
    // The slot is freed before unlink, so a second call, as from a signal arriving during exit,
    // does not unlink it again.
    slot.used = 0;
    unlink(slot.path.data());
  }
}

}  // namespace okapi::platform::host
