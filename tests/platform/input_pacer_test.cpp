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
  MousePressRegs MousePresses() {
    pacer.Apply();
    pacer.OnMouseCall();
    return mouse.Presses(0);
  }
  // One pass of a loop like the editor's: read a key without waiting, then ask the mouse driver
  // for the presses and, when there was none, for the pointer.
  struct EditorPass {
    std::optional<KeyPair> key;
    uint16_t presses = 0;
    uint16_t buttons = 0;
    int row = 0;
    int column = 0;
    bool operator==(const EditorPass&) const = default;
  };
  EditorPass EditorLoopPass() {
    EditorPass pass;
    pass.key = TakeKey();
    const MousePressRegs presses = MousePresses();
    pass.presses = presses.bx_count;
    pass.buttons = presses.ax_buttons;
    if (presses.bx_count != 0) {
      pass.row = presses.dx_y / 8 + 1;
      pass.column = presses.cx_x / 8 + 1;
    } else {
      const MouseStatusRegs state = MouseState();
      pass.row = state.dx_y / 8 + 1;
      pass.column = state.cx_x / 8 + 1;
    }
    return pass;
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

// F10, Right and Enter in one read: the menu loop finds Alt released with no key waiting (a
// lone Alt), and only on its next pass the keys.
TEST_F(InputPacerTest, KeysAfterAnAltTapWaitUntilTheReleaseWasFoundAlone) {
  pacer.Add(kAltTap);
  pacer.Add(KeyEvent(0, 77));
  pacer.Add(KeyEvent(13, 28));
  struct MenuPass {
    std::optional<KeyPair> key;
    bool alt;
    int waiting;
    bool operator==(const MenuPass&) const = default;
  };
  std::vector<MenuPass> passes;
  for (int i = 0; i < 4; ++i) {
    const auto key = TakeKey();
    const bool alt = AltDown();
    pacer.OnKeyboardPoll();  // the menu bar asks how many keys wait
    pacer.Apply();
    passes.push_back({key, alt, keyboard.Count()});
  }
  const std::vector<MenuPass> expected = {{std::nullopt, true, 0},
                                          {std::nullopt, false, 0},
                                          {KeyPair{0, 77}, false, 1},
                                          {KeyPair{13, 28}, false, 0}};
  EXPECT_EQ(passes, expected);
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
  for (int i = 0; i < 300; ++i) {
    TakeKey();
    ASSERT_EQ(MouseState().bx_buttons, i % 2 == 0 ? 1 : 0) << i;
  }
  EXPECT_EQ(mouse.Presses(0).bx_count, 150);
  EXPECT_FALSE(pacer.Full());
}

// A press, a move and a release in one read: one pass sees the press where it happened, the
// next the button held at the new place, the next the release.
TEST_F(InputPacerTest, AClickAndADragInOneReadAreSeenStepByStep) {
  pacer.Add(MouseEvent(5, 10, 1));
  pacer.Add(MouseEvent(5, 11, 1));
  pacer.Add(MouseEvent(6, 11, 1));
  pacer.Add(MouseEvent(6, 11, 0));
  std::vector<EditorPass> passes;
  for (int i = 0; i < 5; ++i) passes.push_back(EditorLoopPass());
  const std::vector<EditorPass> expected = {{std::nullopt, 1, 1, 5, 10},
                                            {std::nullopt, 0, 1, 5, 11},
                                            {std::nullopt, 0, 1, 6, 11},
                                            {std::nullopt, 0, 0, 6, 11},
                                            {std::nullopt, 0, 0, 6, 11}};
  EXPECT_EQ(passes, expected);
}

// A loop that asks the driver several times per pass, or only the driver, still sees each event.
TEST_F(InputPacerTest, EachMouseEventHasAPassOfItsOwn) {
  pacer.Add(MouseEvent(2, 2, 1));
  for (int column = 3; column <= 6; ++column) pacer.Add(MouseEvent(3, column, 1));
  std::vector<int> columns;
  for (int i = 0; i < 10; ++i) {
    MouseState();
    columns.push_back(MouseState().cx_x / 8 + 1);
  }
  EXPECT_EQ(columns, (std::vector<int>{2, 3, 4, 5, 6, 6, 6, 6, 6, 6}));
}

// A menu's loop: a pass reads the flags, reads a key and asks the driver twice. An event that
// turns up at the flags read of a pass, after the keyboard poll of the pass before, is found by
// both calls of its pass: the poll that came before it was seen does not end its pass. So a
// press, a drag and a release in one read are each found as when they come slowly.
TEST_F(InputPacerTest, AnEventIsFoundByEveryCallOfThePassThatSeesIt) {
  pacer.Add(MouseEvent(1, 37, 1));
  pacer.Add(MouseEvent(4, 37, 1));
  pacer.Add(MouseEvent(4, 37, 0));
  TakeKey();
  EXPECT_EQ(MouseState().bx_buttons, 1);  // the press opens the menu
  EXPECT_EQ(MousePresses().bx_count, 1);
  struct Found {
    uint16_t buttons_first;
    uint16_t buttons_second;
    int row;
    bool operator==(const Found&) const = default;
  };
  std::vector<Found> passes;
  for (int i = 0; i < 3; ++i) {
    ReadFlags();
    TakeKey();
    const MousePressRegs presses = MousePresses();
    const MouseStatusRegs state = MouseState();
    passes.push_back({presses.ax_buttons, state.bx_buttons, state.dx_y / 8 + 1});
  }
  EXPECT_EQ(passes, (std::vector<Found>{{1, 1, 4}, {0, 0, 4}, {0, 0, 4}}));
}

// A program that never calls the mouse driver still gets its keys.
TEST_F(InputPacerTest, KeysAfterMouseEventsReachAProgramThatIgnoresTheMouse) {
  pacer.Add(MouseEvent(2, 2, 1));
  pacer.Add(MouseEvent(2, 3, 1));
  pacer.Add(KeyEvent('k', 37));
  std::optional<KeyPair> key;
  for (int i = 0; i < 10 && !key; ++i) key = TakeKey();
  EXPECT_EQ(key, (KeyPair{'k', 37}));
}

// Keys and mouse events typed in one read are seen in the order they were made.
TEST_F(InputPacerTest, KeysAndMouseEventsKeepTheirOrder) {
  pacer.Add(KeyEvent('a', 30));
  pacer.Add(MouseEvent(4, 4, 1));
  pacer.Add(MouseEvent(4, 4, 0));
  pacer.Add(KeyEvent('b', 48));
  std::vector<EditorPass> passes;
  for (int i = 0; i < 5; ++i) passes.push_back(EditorLoopPass());
  // The key is read before the press is seen, the release before the second key is stored.
  const std::vector<EditorPass> expected = {{KeyPair{'a', 30}, 1, 1, 4, 4},
                                            {std::nullopt, 0, 0, 4, 4},
                                            {KeyPair{'b', 48}, 0, 0, 4, 4},
                                            {std::nullopt, 0, 0, 4, 4},
                                            {std::nullopt, 0, 0, 4, 4}};
  EXPECT_EQ(passes, expected);
}

}  // namespace
}  // namespace okapi::platform::host
