#include "platform/host/input_pacer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/bios_data_area.h"

namespace okapi::platform::host {
namespace {

InputEvent Event(InputEvent::Kind kind) {
  InputEvent event;
  event.kind = kind;
  return event;
}
InputEvent KeyEvent(uint8_t ascii, uint8_t scan, uint8_t modifiers = 0) {
  InputEvent event = Event(InputEvent::Kind::kKey);
  event.key = {ascii, scan};
  event.modifiers = modifiers;
  return event;
}
InputEvent ModifiersEvent(uint8_t modifiers) {
  InputEvent event = Event(InputEvent::Kind::kModifiers);
  event.modifiers = modifiers;
  return event;
}
InputEvent MouseEvent(int row, int column, uint16_t buttons) {
  InputEvent event = Event(InputEvent::Kind::kMouse);
  event.row = row;
  event.column = column;
  event.buttons = buttons;
  return event;
}
const InputEvent kAltTap = Event(InputEvent::Kind::kAltTap);
const KeyPair kAltZ{0, 44};
const KeyPair kShiftRight{0, 77};
const KeyPair kRight{0, 77};

// The BIOS side of a machine, and the program's calls as the host machine passes them on: each
// runs the machine's interrupts (Apply) first.
class InputPacerTest : public ::testing::Test {
 protected:
  InputPacerTest() {
    keyboard.Boot();
    mouse.SetScreen(80, 25);
    mouse.Reset();
  }

  std::optional<KeyPair> TakeKey() {
    pacer.OnKeyboardPoll();
    pacer.Apply();
    return keyboard.Take();
  }
  uint8_t ReadFlags() {
    pacer.Apply();
    pacer.OnFlagsRead();
    return keyboard.Flags();
  }
  bool AltDown() { return (ReadFlags() & bda::kAlt) != 0; }
  bool ShiftDown() { return (ReadFlags() & (bda::kLeftShift | bda::kRightShift)) != 0; }
  MouseStatusRegs MouseState() {
    pacer.Apply();
    pacer.OnMouseCall();
    return mouse.State();
  }

  // One pass of a loop like the menu bar's: read a key without waiting, then look at Alt.
  struct Pass {
    std::optional<KeyPair> key;
    bool alt;
    bool operator==(const Pass&) const = default;
  };
  std::vector<Pass> MenuPasses(int count) {
    std::vector<Pass> passes;
    for (int i = 0; i < count; ++i) {
      const auto key = TakeKey();
      passes.push_back({key, AltDown()});
    }
    return passes;
  }

  Memory memory;
  KeyboardBios keyboard{memory};
  MouseDriver mouse;
  InputPacer pacer{keyboard, mouse};
};

TEST_F(InputPacerTest, KeysWithoutModifiersGoStraightIntoTheBuffer) {
  for (char c : std::string("dir")) pacer.Add(KeyEvent(c, 0));
  pacer.Apply();
  EXPECT_EQ(keyboard.Count(), 3);
  EXPECT_EQ(TakeKey(), (KeyPair{'d', 0}));
}

// Alt shows before the key, stays while the key is handled and on the pass after it, then goes:
// what a program sees on a PC when Alt+Z is typed.
TEST_F(InputPacerTest, AltComesBeforeTheKeyAndGoesAfterItWasHandled) {
  pacer.Add(KeyEvent(0, 44, kModAlt));
  const std::vector<Pass> expected = {{std::nullopt, true},
                                      {kAltZ, true},
                                      {std::nullopt, true},
                                      {std::nullopt, false},
                                      {std::nullopt, false}};
  EXPECT_EQ(MenuPasses(5), expected);
}

// A loop that looks at the flags only when it has a key (the editor) still gets each key with
// its own modifiers, in order, when both came in one read.
TEST_F(InputPacerTest, EachKeyIsReadWithItsOwnModifiers) {
  pacer.Add(KeyEvent(0, 77, kModShift));
  pacer.Add(KeyEvent(0, 77, 0));
  pacer.Add(KeyEvent('a', 30, 0));
  std::vector<std::pair<KeyPair, bool>> seen;
  for (int pass = 0; pass < 20 && seen.size() < 3; ++pass) {
    if (auto key = TakeKey()) seen.emplace_back(*key, ShiftDown());
  }
  const std::vector<std::pair<KeyPair, bool>> expected = {
      {kShiftRight, true}, {kRight, false}, {{'a', 30}, false}};
  EXPECT_EQ(seen, expected);
}

TEST_F(InputPacerTest, AltTapIsAltForExactlyOneReadOfTheFlags) {
  pacer.Add(kAltTap);
  std::vector<bool> reads;
  for (int i = 0; i < 4; ++i) reads.push_back(AltDown());
  EXPECT_EQ(reads, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(keyboard.Count(), 0);
}

TEST_F(InputPacerTest, AltTapInAMenuLoopIsALoneAlt) {
  pacer.Add(kAltTap);
  const std::vector<Pass> expected = {{std::nullopt, true}, {std::nullopt, false}};
  EXPECT_EQ(MenuPasses(2), expected);
}

TEST_F(InputPacerTest, AltTapDoesNotLingerWhereTheFlagsAreNotRead) {
  pacer.Add(kAltTap);
  for (int i = 0; i < 3; ++i) TakeKey();
  EXPECT_FALSE(AltDown());
}

TEST_F(InputPacerTest, TwoTapsInOneReadAreTwoTaps) {
  pacer.Add(kAltTap);
  pacer.Add(kAltTap);
  std::vector<bool> reads;
  for (int i = 0; i < 5; ++i) reads.push_back(AltDown());
  EXPECT_EQ(reads, (std::vector<bool>{true, false, true, false, false}));
}

TEST_F(InputPacerTest, KittyModifierPressAndReleaseAreBothSeen) {
  pacer.Add(ModifiersEvent(kModAlt));
  pacer.Add(ModifiersEvent(0));
  const std::vector<Pass> expected = {{std::nullopt, true}, {std::nullopt, false}};
  EXPECT_EQ(MenuPasses(2), expected);
}

TEST_F(InputPacerTest, KittyModifierHeldAroundAKey) {
  pacer.Add(ModifiersEvent(kModAlt));
  pacer.Add(KeyEvent(0, 44, kModAlt));
  pacer.Add(ModifiersEvent(0));
  const std::vector<Pass> expected = {
      {std::nullopt, true}, {kAltZ, true}, {std::nullopt, true}, {std::nullopt, false}};
  EXPECT_EQ(MenuPasses(4), expected);
}

TEST_F(InputPacerTest, OtherFlagBitsAreKept) {
  keyboard.SetFlags(bda::kNumLock | bda::kInsert);
  pacer.Add(KeyEvent(0, 77, kModShift));
  EXPECT_EQ(ReadFlags(), bda::kNumLock | bda::kInsert | bda::kLeftShift);
  for (int i = 0; i < 5; ++i) TakeKey();
  EXPECT_EQ(ReadFlags(), bda::kNumLock | bda::kInsert);
}

TEST_F(InputPacerTest, KeysBeyondTheBiosBufferWaitTheirTurn) {
  const std::string text = "the quick brown fox jumps";
  for (char c : text) pacer.Add(KeyEvent(c, 0));
  std::string typed;
  for (int i = 0; i < 100 && typed.size() < text.size(); ++i) {
    if (auto key = TakeKey()) typed += static_cast<char>(key->ascii);
  }
  EXPECT_EQ(typed, text);
}

// However many keys come, none is lost; from kMaxQueuedKeys on the queue says it is full, so
// that the machine leaves the rest in the terminal.
TEST_F(InputPacerTest, NoKeyIsLostAndAFullQueueSaysSo) {
  const size_t count = InputPacer::kMaxQueuedKeys + 500;
  for (size_t i = 0; i < count; ++i) {
    InputEvent key = KeyEvent(static_cast<uint8_t>('a' + i % 26), 30);
    key.pasted = i % 2 == 1;
    pacer.Add(key);
  }
  EXPECT_TRUE(pacer.Full());
  size_t taken = 0;
  for (size_t i = 0; i < 2 * count && taken < count; ++i) {
    if (auto key = TakeKey()) {
      ASSERT_EQ(key->ascii, 'a' + taken % 26) << taken;
      ASSERT_EQ(keyboard.LastTakenPasted(), taken % 2 == 1) << taken;
      ++taken;
      if (taken == 600) {
        EXPECT_FALSE(pacer.Full());
      }
    }
  }
  EXPECT_EQ(taken, count);
}

TEST_F(InputPacerTest, ManyMouseChangesAreAllSeen) {
  for (int i = 0; i < 300; ++i) pacer.Add(MouseEvent(5, 10, i % 2 == 0 ? 1 : 0));
  EXPECT_TRUE(pacer.Full());
  for (int i = 0; i < 300; ++i) ASSERT_EQ(MouseState().bx_buttons, i % 2 == 0 ? 1 : 0) << i;
  EXPECT_EQ(mouse.Presses(0).bx_count, 150);
  EXPECT_FALSE(pacer.Full());
}

TEST_F(InputPacerTest, AClickInOneReadIsSeenDownThenUp) {
  pacer.Add(MouseEvent(5, 10, 1));
  pacer.Add(MouseEvent(5, 10, 0));
  const MouseStatusRegs down = MouseState();
  EXPECT_EQ(down.bx_buttons, 1);
  EXPECT_EQ(down.cx_x, 72);
  EXPECT_EQ(down.dx_y, 32);
  EXPECT_EQ(MouseState().bx_buttons, 0);
  EXPECT_EQ(mouse.Presses(0).bx_count, 1);
}

TEST_F(InputPacerTest, MovementGoesStraightToTheLatestPosition) {
  pacer.Add(MouseEvent(2, 2, 1));  // press, then a drag
  for (int column = 3; column <= 40; ++column) pacer.Add(MouseEvent(3, column, 1));
  const MouseStatusRegs first = MouseState();
  EXPECT_EQ(first.bx_buttons, 1);
  EXPECT_EQ(first.cx_x, 39 * 8);
  EXPECT_EQ(first.dx_y, 2 * 8);
  const MousePressRegs press = mouse.Presses(0);
  EXPECT_EQ(press.cx_x, 8);  // where the button went down
  EXPECT_EQ(press.dx_y, 8);
}

}  // namespace
}  // namespace okapi::platform::host
