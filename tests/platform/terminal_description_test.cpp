/*
 * Checks how terminal capabilities turn into a key table and keypad-transmit strings, first from
 * hand-made maps through `LookupIn` and then from real terminfo entries. `DescribeTerminal` takes
 * any lookup, while `ReadTerminalDescription` reads a named entry itself. The last test
 * cross-checks each entry: `setupterm` makes it the current terminal, `EntryString` reads its raw
 * key strings with `tigetstr`, an `InputDecoder` built from the description decodes them, and
 * `Expected` gives the PC event each should become. Each terminal is released with `del_curterm`
 * before the next `setupterm`.
 */
#include "platform/host/terminal_description.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/case_table.h"

// Last: the terminfo header defines a macro for every capability name.
#include <term.h>

namespace okapi::platform::host {
namespace {

using Capabilities = std::map<std::string, std::string>;
using test_support::EachCase;

// The lambda holds `entry` by reference, so the map must outlive the lookup; a name not in the map
// gives nothing.
CapabilityLookup LookupIn(const Capabilities& entry) {
  return [&entry](const char* name) -> std::optional<std::string> {
    const auto found = entry.find(name);
    if (found == entry.end()) return std::nullopt;
    return found->second;
  };
}

TEST(TerminalDescriptionTest, KeysAndKeypadStringsComeFromTheCapabilities) {
  // Besides plain keys, the entry holds F11, the mouse prefix, F1 sharing that prefix, a padded F2
  // and an empty End, none of which may become a key.
  const Capabilities entry = {
      {"kcuu1", "\x1bOA"},  {"kdch1", "\x1b[3~"}, {"kLFT", "\x1b[1;2D"}, {"kDC5", "\x1b[3;5~"},
      {"kf10", "\x1b[21~"}, {"kf11", "\x1b[23~"}, {"smkx", "\x1b="},     {"rmkx", "\x1b>"},
      {"kmous", "\x1b[M"},  {"kf1", "\x1b[M"},    {"kf2", "\x1bOQ$<5>"}, {"kend", ""},
  };
  const TerminalDescription d = DescribeTerminal(LookupIn(entry));
  // Shifted keys keep their own key with `kModShift`; the `5` suffix means `kModCtrl`.
  const KeyTable expected = {{"\x1bOA", NamedKey::kUp, 0},
                             {"\x1b[3~", NamedKey::kDelete, 0},
                             {"\x1b[1;2D", NamedKey::kLeft, kModShift},
                             {"\x1b[3;5~", NamedKey::kDelete, kModCtrl},
                             {"\x1b[21~", NamedKey::kF10, 0}};
  // F11 is never read, the mouse prefix is no key, padded and empty strings are left out.
  EXPECT_EQ(d.keys, expected);
  EXPECT_EQ(d.keypad_on, "\x1b=");
  EXPECT_EQ(d.keypad_off, "\x1b>");
}

TEST(TerminalDescriptionTest, KeypadModeNeedsBothStringsWithoutPadding) {
  // Only one of the two strings, or a padded one, leaves keypad mode off entirely.
  for (const Capabilities& entry :
       {Capabilities{{"smkx", "\x1b="}}, Capabilities{{"rmkx", "\x1b>"}},
        Capabilities{{"smkx", "\x1b=$<10>"}, {"rmkx", "\x1b>"}}}) {
    const TerminalDescription d = DescribeTerminal(LookupIn(entry));
    EXPECT_EQ(d.keypad_on, "");
    EXPECT_EQ(d.keypad_off, "");
  }
}

// A null name, an empty name and an unknown name all give no description.
TEST(TerminalDescriptionTest, NoEntryNoDescription) {
  EXPECT_FALSE(ReadTerminalDescription(nullptr).has_value());
  EXPECT_FALSE(ReadTerminalDescription("").has_value());
  EXPECT_FALSE(ReadTerminalDescription("no-such-terminal-okapi").has_value());
}

// What a PC program reads for each key capability: the BIOS pair with the modifiers held. F10
// alone stands for a tap of Alt alone.
InputEvent Expected(const std::string& capability) {
  struct Pc {
    uint8_t scan;
    uint8_t modifiers;
  };
  // Shifted keys keep the plain scan code with a modifier, while Ctrl keys have scan codes of
  // their own, e.g. Ctrl+Left is 115 where Left is 75.
  static const std::map<std::string, Pc> kPc = {
      {"kcuu1", {72, 0}},         {"kcud1", {80, 0}},         {"kcub1", {75, 0}},
      {"kcuf1", {77, 0}},         {"khome", {71, 0}},         {"kend", {79, 0}},
      {"kpp", {73, 0}},           {"knp", {81, 0}},           {"kich1", {82, 0}},
      {"kdch1", {83, 0}},         {"kLFT", {75, kModShift}},  {"kRIT", {77, kModShift}},
      {"kHOM", {71, kModShift}},  {"kEND", {79, kModShift}},  {"kPRV", {73, kModShift}},
      {"kNXT", {81, kModShift}},  {"kIC", {82, kModShift}},   {"kDC", {83, kModShift}},
      {"kLFT5", {115, kModCtrl}}, {"kRIT5", {116, kModCtrl}}, {"kHOM5", {119, kModCtrl}},
      {"kEND5", {117, kModCtrl}}, {"kPRV5", {132, kModCtrl}}, {"kNXT5", {118, kModCtrl}},
      {"kIC5", {146, kModCtrl}},  {"kDC5", {147, kModCtrl}},  {"kf1", {59, 0}},
      {"kf2", {60, 0}},           {"kf3", {61, 0}},           {"kf4", {62, 0}},
      {"kf5", {63, 0}},           {"kf6", {64, 0}},           {"kf7", {65, 0}},
      {"kf8", {66, 0}},           {"kf9", {67, 0}},
  };
  InputEvent e;
  if (capability == "kf10") {
    e.kind = InputEvent::Kind::kAltTap;
    return e;
  }
  // `at` throws for a capability missing from the table, which fails the test.
  const Pc pc = kPc.at(capability);
  // Character 0 with a scan code, as the BIOS reports an extended key.
  e.key = {0, pc.scan};
  e.modifiers = pc.modifiers;
  return e;
}

// The entry's own string for a capability, read straight from the terminfo database.
std::optional<std::string> EntryString(const char* capability) {
  // `tigetstr` gives null for an absent capability and -1 for one that is not a string; its
  // parameter is `char*`, hence the cast.
  char* value = tigetstr(const_cast<char*>(capability));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return std::nullopt;
  return std::string(value);
}

// The terminals people use, as Debian's terminfo entries describe them: each key string the entry
// names, fed to the decoder, is its PC key; the keypad-transmit strings are the entry's.
TEST(TerminalDescriptionTest, EveryKeyOfTheCommonEntriesDecodesToItsPcKey) {
  const char* const kTerminals[] = {"xterm-256color",  "st-256color",      "rxvt-unicode-256color",
                                    "screen-256color", "tmux-256color",    "linux",
                                    "vt220",           "putty-256color",   "alacritty",
                                    "kitty",           "konsole-256color", "vte-256color",
                                    "mlterm-256color"};
  for (const char* term : EachCase(kTerminals, std::identity{})) {
    const std::optional<TerminalDescription> description = ReadTerminalDescription(term);
    ASSERT_TRUE(description.has_value()) << "no terminfo entry (Debian ncurses-term)";
    int error = 0;
    // Makes the entry the current terminal so `tigetstr` reads from it; -1 sends no output
    // anywhere.
    ASSERT_EQ(setupterm(term, -1, &error), 0);
    int keys = 0;
    for (const KeyCapability& capability : KeyCapabilities()) {
      const std::optional<std::string> bytes = EntryString(capability.name);
      // Capabilities this entry does not define are skipped and not counted.
      if (!bytes) continue;
      SCOPED_TRACE(capability.name);
      // A fresh decoder per key, so no bytes from the previous key are left in it.
      InputDecoder decoder;
      decoder.SetKeys(description->keys);
      std::vector<InputEvent> events;
      decoder.Feed(*bytes, 1000, events);
      // Flushing at a later time leaves nothing pending, so every event is in `events` before the
      // comparison.
      decoder.Flush(2000, events);
      EXPECT_EQ(events, std::vector<InputEvent>{Expected(capability.name)});
      ++keys;
    }
    EXPECT_GE(keys, 17) << "the arrows, the editing keys and F1-F10 at least";
    // The description's keypad strings must match the entry's, or be empty when the entry has
    // none.
    EXPECT_EQ(description->keypad_on, EntryString("smkx").value_or(""));
    EXPECT_EQ(description->keypad_off, EntryString("rmkx").value_or(""));
    // `set_curterm(nullptr)` detaches the current terminal and returns it for `del_curterm` to
    // free, so the next `setupterm` starts from nothing.
    del_curterm(set_curterm(nullptr));
  }
}

}  // namespace
}  // namespace okapi::platform::host
