// The named PC keys are the pairs the terminal's keys arrive as. The program listens for the named
// pairs; a name that disagreed with the decoder would wait for a key no terminal ever sends.
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/host/input_decoder.h"
#include "tests/support/case_table.h"

namespace okapi::platform {
namespace {

struct NamedKeyCase {
  const char* name;
  const char* bytes;  // what xterm sends for the key
  KeyPair key;
};

const NamedKeyCase kNamedKeys[] = {
    {"Escape", "\x1b", keys::kEscape},
    {"Enter", "\r", keys::kEnter},
    {"Tab", "\t", keys::kTab},
    {"Backspace", "\x7f", keys::kBackspace},
    {"Ctrl+N", "\x0e", keys::kCtrlN},
    {"Ctrl+P", "\x10", keys::kCtrlP},
    {"Ctrl+Y", "\x19", keys::kCtrlY},
    {"Shift+Tab", "\x1b[Z", keys::kShiftTab},
    {"Alt+S", "\x1bs", keys::kAltS},
    {"Alt+1", "\x1b\x31", keys::kAlt1},
    {"F1", "\x1bOP", keys::kF1},
    {"Home", "\x1b[H", keys::kHome},
    {"Up", "\x1b[A", keys::kUp},
    {"PgUp", "\x1b[5~", keys::kPgUp},
    {"Left", "\x1b[D", keys::kLeft},
    {"Right", "\x1b[C", keys::kRight},
    {"End", "\x1b[F", keys::kEnd},
    {"Down", "\x1b[B", keys::kDown},
    {"PgDn", "\x1b[6~", keys::kPgDn},
    {"Ins", "\x1b[2~", keys::kIns},
    {"Del", "\x1b[3~", keys::kDel},
    {"Ctrl+Left", "\x1b[1;5D", keys::kCtrlLeft},
    {"Ctrl+Right", "\x1b[1;5C", keys::kCtrlRight},
    {"Ctrl+Home", "\x1b[1;5H", keys::kCtrlHome},
    {"Ctrl+End", "\x1b[1;5F", keys::kCtrlEnd},
    {"Ctrl+PgUp", "\x1b[5;5~", keys::kCtrlPgUp},
    {"Ctrl+PgDn", "\x1b[6;5~", keys::kCtrlPgDn},
    {"Ctrl+Ins", "\x1b[2;5~", keys::kCtrlIns},
};

std::pair<int, int> Shown(KeyPair key) {
  return {key.ascii, key.scan};
}

TEST(PcKeysTest, TheTerminalsKeysArriveAsTheNamedPairs) {
  for (const NamedKeyCase& c : test_support::EachCase(kNamedKeys, &NamedKeyCase::name)) {
    host::InputDecoder decoder;
    std::vector<host::InputEvent> out;
    decoder.Feed(c.bytes, 1000, out);
    decoder.Flush(5000, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Shown(out[0].key), Shown(c.key));
  }
}

}  // namespace
}  // namespace okapi::platform
