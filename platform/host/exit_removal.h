// Files the process removes on every way out: exit() and every signal that ends it (the terminal
// session's handlers call RemoveExitFiles). A signal may come at any moment, so the table is fixed
// storage, a slot's path is complete before the slot counts, and removing only calls unlink.
#pragma once

#include <cstddef>
#include <string_view>

namespace okapi::platform::host {

constexpr size_t kExitRemovalSlots = 4;
constexpr size_t kExitRemovalPathBytes = 4096;

// False when the table is full or the path does not fit.
bool AddExitRemoval(std::string_view path);
void DropExitRemoval(std::string_view path);
// Async-signal-safe: removes every file still in the table and empties it.
void RemoveExitFiles();

}  // namespace okapi::platform::host
