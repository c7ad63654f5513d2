/*
 * Reads a terminal type's terminfo entry through ncurses and turns it into a key table of byte
 * sequences, plus the strings that switch keypad-transmit mode. ReadTerminalDescription loads the
 * entry, passes CurrentCapability to DescribeTerminal as the lookup, then frees the entry again.
 * DescribeTerminal walks the capability table in order and skips strings that are absent, empty,
 * padded or equal to the mouse prefix.
 */
#include "platform/host/terminal_description.h"

#include <array>
#include <string_view>

// Last: the terminfo header defines a macro for every capability name.
#include <term.h>

namespace okapi::platform::host {

namespace {

constexpr uint8_t kNone = 0;

// Each row pairs a terminfo name with the key and modifiers it stands for; DescribeTerminal
// appends matches in this order, so the resulting KeyTable follows it.
constexpr std::array kCapabilities = {
    KeyCapability{"kcuu1", NamedKey::kUp, kNone},
    KeyCapability{"kcud1", NamedKey::kDown, kNone},
    KeyCapability{"kcub1", NamedKey::kLeft, kNone},
    KeyCapability{"kcuf1", NamedKey::kRight, kNone},
    KeyCapability{"khome", NamedKey::kHome, kNone},
    KeyCapability{"kend", NamedKey::kEnd, kNone},
    KeyCapability{"kpp", NamedKey::kPageUp, kNone},
    KeyCapability{"knp", NamedKey::kPageDown, kNone},
    KeyCapability{"kich1", NamedKey::kInsert, kNone},
    KeyCapability{"kdch1", NamedKey::kDelete, kNone},
    KeyCapability{"kLFT", NamedKey::kLeft, kModShift},
    KeyCapability{"kRIT", NamedKey::kRight, kModShift},
    KeyCapability{"kHOM", NamedKey::kHome, kModShift},
    KeyCapability{"kEND", NamedKey::kEnd, kModShift},
    KeyCapability{"kPRV", NamedKey::kPageUp, kModShift},
    KeyCapability{"kNXT", NamedKey::kPageDown, kModShift},
    KeyCapability{"kIC", NamedKey::kInsert, kModShift},
    KeyCapability{"kDC", NamedKey::kDelete, kModShift},
    KeyCapability{"kLFT5", NamedKey::kLeft, kModCtrl},
    KeyCapability{"kRIT5", NamedKey::kRight, kModCtrl},
    KeyCapability{"kHOM5", NamedKey::kHome, kModCtrl},
    KeyCapability{"kEND5", NamedKey::kEnd, kModCtrl},
    KeyCapability{"kPRV5", NamedKey::kPageUp, kModCtrl},
    KeyCapability{"kNXT5", NamedKey::kPageDown, kModCtrl},
    KeyCapability{"kIC5", NamedKey::kInsert, kModCtrl},
    KeyCapability{"kDC5", NamedKey::kDelete, kModCtrl},
    KeyCapability{"kf1", NamedKey::kF1, kNone},
    KeyCapability{"kf2", NamedKey::kF2, kNone},
    KeyCapability{"kf3", NamedKey::kF3, kNone},
    KeyCapability{"kf4", NamedKey::kF4, kNone},
    KeyCapability{"kf5", NamedKey::kF5, kNone},
    KeyCapability{"kf6", NamedKey::kF6, kNone},
    KeyCapability{"kf7", NamedKey::kF7, kNone},
    KeyCapability{"kf8", NamedKey::kF8, kNone},
    KeyCapability{"kf9", NamedKey::kF9, kNone},
    KeyCapability{"kf10", NamedKey::kF10, kNone},
};

// Padding ($<...>) is for the terminal's output side; a string with it is not taken as it is.
bool HasPadding(std::string_view s) {
  return s.find("$<") != std::string_view::npos;
}

// A string capability of the entry loaded as the current terminal.
std::optional<std::string> CurrentCapability(const char* name) {
  // tigetstr takes a non-const name in older ncurses releases.
  char* value = tigetstr(const_cast<char*>(name));
  // ncurses returns null for a capability the entry lacks or cancels, and (char*)-1 for a name
  // that is no string capability; both count as absent.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return std::string(value);
}

}  // namespace

// The span views a static table, so it stays valid for the whole run.
std::span<const KeyCapability> KeyCapabilities() {
  return kCapabilities;
}

TerminalDescription DescribeTerminal(const CapabilityLookup& lookup) {
  TerminalDescription description;
  // Read first so that any key string with the same bytes is skipped. When the entry has no kmous,
  // the empty optional never equals a present key string.
  const std::optional<std::string> mouse_prefix = lookup("kmous");
  for (const KeyCapability& capability : kCapabilities) {
    const std::optional<std::string> bytes = lookup(capability.name);
    if (!bytes || bytes->empty() || HasPadding(*bytes) || bytes == mouse_prefix) continue;
    description.keys.push_back({*bytes, capability.key, capability.modifiers});
  }
  const std::optional<std::string> keypad_on = lookup("smkx");
  const std::optional<std::string> keypad_off = lookup("rmkx");
  // Kept only as a pair, so the mode is never switched on without the string that switches it off;
  // otherwise both stay empty.
  if (keypad_on && keypad_off && !HasPadding(*keypad_on) && !HasPadding(*keypad_off)) {
    description.keypad_on = *keypad_on;
    description.keypad_off = *keypad_off;
  }
  return description;
}

std::optional<TerminalDescription> ReadTerminalDescription(const char* term) {
  // Null or empty TERM gives nothing before ncurses is asked.
  if (term == nullptr || *term == '\0') return std::nullopt;
  int error = 0;
  // No file descriptor: the entry is only read, the terminal is not looked at.
  if (setupterm(term, -1, &error) != 0) return std::nullopt;  // 0: OK
  TerminalDescription description = DescribeTerminal(CurrentCapability);
  // set_curterm(nullptr) detaches the loaded entry and returns it for del_curterm to free; the
  // description already holds its own std::string copies.
  del_curterm(set_curterm(nullptr));
  return description;
}

}  // namespace okapi::platform::host
