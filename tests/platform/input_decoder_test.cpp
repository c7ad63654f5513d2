#include "platform/host/input_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/case_table.h"

namespace okapi::platform::host {

void PrintTo(const InputEvent& e, std::ostream* os) {
  using Kind = InputEvent::Kind;
  switch (e.kind) {
    case Kind::kKey:
      *os << "Key(" << int{e.key.ascii} << "," << int{e.key.scan} << " mods " << int{e.modifiers}
          << (e.pasted ? " pasted" : "") << ")";
      return;
    case Kind::kModifiers:
      *os << "Modifiers(" << int{e.modifiers} << ")";
      return;
    case Kind::kAltTap:
      *os << "AltTap";
      return;
    case Kind::kMouse:
      *os << "Mouse(row " << e.row << " col " << e.column << " buttons " << e.buttons << " mods "
          << int{e.modifiers} << ")";
      return;
    case Kind::kKittySupported:
      *os << "KittySupported";
      return;
    case Kind::kDeviceAttributes:
      *os << "DeviceAttributes";
      return;
  }
}

namespace {

using Events = std::vector<InputEvent>;
using test_support::EachCase;

constexpr uint8_t kShift = kModShift;
constexpr uint8_t kCtrl = kModCtrl;
constexpr uint8_t kAlt = kModAlt;

InputEvent Event(InputEvent::Kind kind, uint8_t mods = 0) {
  InputEvent e;
  e.kind = kind;
  e.modifiers = mods;
  return e;
}
InputEvent Key(int ascii, int scan, uint8_t mods = 0) {
  InputEvent e = Event(InputEvent::Kind::kKey, mods);
  e.key = {static_cast<uint8_t>(ascii), static_cast<uint8_t>(scan)};
  return e;
}
InputEvent Pasted(int ascii, int scan) {
  InputEvent e = Key(ascii, scan);
  e.pasted = true;
  return e;
}
InputEvent Mouse(int row, int column, uint16_t buttons, uint8_t mods = 0) {
  InputEvent e = Event(InputEvent::Kind::kMouse, mods);
  e.row = row;
  e.column = column;
  e.buttons = buttons;
  return e;
}
InputEvent Modifiers(uint8_t mods) {
  return Event(InputEvent::Kind::kModifiers, mods);
}
const InputEvent kAltTap = Event(InputEvent::Kind::kAltTap);
const InputEvent kKittySupported = Event(InputEvent::Kind::kKittySupported);
const InputEvent kDeviceAttributes = Event(InputEvent::Kind::kDeviceAttributes);
const InputEvent kEscape = Key(27, 1);
const InputEvent kUp = Key(0, 72);
const InputEvent kDown = Key(0, 80);

struct Case {
  std::string bytes;
  Events expected;
};

// Decodes `bytes` arriving at once, then lets enough time pass for a trailing Escape.
Events DecodeAll(InputDecoder& decoder, std::string_view bytes) {
  Events out;
  decoder.Feed(bytes, 1000, out);
  decoder.Flush(5000, out);
  return out;
}

void ExpectTable(const std::vector<Case>& cases, bool kitty) {
  for (const Case& c : EachCase(cases, &Case::bytes)) {
    InputDecoder decoder;
    decoder.SetKittyProtocol(kitty);
    EXPECT_EQ(DecodeAll(decoder, c.bytes), c.expected);
    EXPECT_FALSE(decoder.Pending());
  }
}

std::string X10(int b, int x, int y) {
  return std::string("\x1b[M") + static_cast<char>(b + 32) + static_cast<char>(x + 32) +
         static_cast<char>(y + 32);
}

const std::vector<Case> kPlainKeys = {
    {"a", {Key('a', 30)}},
    {"A", {Key('A', 30)}},
    {"z", {Key('z', 44)}},
    {"M", {Key('M', 50)}},
    {"q", {Key('q', 16)}},
    {"1", {Key('1', 2)}},
    {"0", {Key('0', 11)}},
    {"!", {Key('!', 2)}},
    {")", {Key(')', 11)}},
    {" ", {Key(' ', 57)}},
    {"-", {Key('-', 12)}},
    {"_", {Key('_', 12)}},
    {"=", {Key('=', 13)}},
    {"[", {Key('[', 26)}},
    {"}", {Key('}', 27)}},
    {";", {Key(';', 39)}},
    {"\"", {Key('"', 40)}},
    {"~", {Key('~', 41)}},
    {"\\", {Key('\\', 43)}},
    {",", {Key(',', 51)}},
    {".", {Key('.', 52)}},
    {"?", {Key('?', 53)}},
    {"\r", {Key(13, 28)}},
    {"\n", {Key(13, 28)}},
    {"\t", {Key(9, 15)}},
    {"\x7f", {Key(8, 14)}},
    {"\x08", {Key(8, 14)}},
    {"\x01", {Key(1, 30, kCtrl)}},
    {"\x03", {Key(3, 46, kCtrl)}},
    {"\x13", {Key(19, 31, kCtrl)}},
    {"\x1a", {Key(26, 44, kCtrl)}},
    {std::string(1, '\0'), {Key(0, 3, kCtrl)}},
    {"\x1c", {Key(28, 43, kCtrl)}},
    {"\x1d", {Key(29, 27, kCtrl)}},
    {"\x1e", {Key(30, 7, kCtrl)}},
    {"\x1f", {Key(31, 12, kCtrl)}},
    {"\x1b", {kEscape}},
    {"ab1", {Key('a', 30), Key('b', 48), Key('1', 2)}},
    // UTF-8: characters of code page 437 come as (code, 0).
    {"\xc3\xa9", {Key(130, 0)}},            // é
    {"\xc3\x87", {Key(128, 0)}},            // Ç
    {"\xe2\x96\x91", {Key(176, 0)}},        // ░
    {"\xe2\x95\x94", {Key(201, 0)}},        // ╔
    {"\xce\xb1", {Key(224, 0)}},            // α
    {"\xc2\xa0", {Key(255, 0)}},            // no-break space
    {"\xe2\x82\xac", {}},                   // € is not in the code page
    {"\xe2\x98\xba", {}},                   // ☺ would read as Ctrl+A
    {"\xf0\x9f\x98\x80x", {Key('x', 45)}},  // an emoji is dropped whole
    // Broken UTF-8 is dropped without taking the next character with it.
    {"\xff", {}},
    {"\x80\xbf", {}},
    {"\xc0\xaf", {}},      // overlong /
    {"\xed\xa0\x80", {}},  // surrogate
    {"\xc3(", {Key('(', 10)}},
    {"\xe2\x96x", {Key('x', 45)}},
    // Alt as an Escape prefix.
    {"\x1b"
     "a",
     {Key(0, 30, kAlt)}},
    {"\x1b"
     "f",
     {Key(0, 33, kAlt)}},
    {"\x1b"
     "F",
     {Key(0, 33, kAlt)}},
    {"\x1b"
     "q",
     {Key(0, 16, kAlt)}},
    {"\x1b"
     "m",
     {Key(0, 50, kAlt)}},
    {"\x1b"
     "1",
     {Key(0, 120, kAlt)}},
    {"\x1b"
     "9",
     {Key(0, 128, kAlt)}},
    {"\x1b"
     "0",
     {Key(0, 129, kAlt)}},
    {"\x1b"
     "-",
     {Key(0, 130, kAlt)}},
    {"\x1b"
     "=",
     {Key(0, 131, kAlt)}},
    {"\x1b"
     "!",
     {Key(0, 120, kAlt)}},
    {"\x1b"
     ",",
     {Key(0, 51, kAlt)}},
    {"\x1b"
     "P",
     {Key(0, 25, kAlt)}},
    {"\x1b"
     " ",
     {Key(' ', 57, kAlt)}},
    {"\x1b\x7f", {Key(0, 14, kAlt)}},
    {"\x1b\r", {Key(0, 28, kAlt)}},
    {"\x1b\t", {Key(0, 165, kAlt)}},
    {"\x1b\x06", {Key(0, 33, kAlt | kCtrl)}},
    {"\x1b\xc3\xa9", {Key(130, 0, kAlt)}},
    {"\x1b\xff", {kEscape}},
    {"\x1b\x1b", {kEscape, kEscape}},
    {"\x1b\x1bx", {kEscape, Key(0, 45, kAlt)}},
    {"x\x1b", {Key('x', 45), kEscape}},
};

TEST(InputDecoderTest, PlainKeys) {
  ExpectTable(kPlainKeys, false);
}

const std::vector<Case> kCsiKeys = {
    {"\x1b[A", {Key(0, 72)}},
    {"\x1b[B", {Key(0, 80)}},
    {"\x1b[C", {Key(0, 77)}},
    {"\x1b[D", {Key(0, 75)}},
    {"\x1bOA", {Key(0, 72)}},
    {"\x1bOD", {Key(0, 75)}},
    {"\x1b[H", {Key(0, 71)}},
    {"\x1b[F", {Key(0, 79)}},
    {"\x1bOH", {Key(0, 71)}},
    {"\x1bOF", {Key(0, 79)}},
    {"\x1b[1~", {Key(0, 71)}},
    {"\x1b[4~", {Key(0, 79)}},
    {"\x1b[7~", {Key(0, 71)}},
    {"\x1b[8~", {Key(0, 79)}},
    {"\x1b[2~", {Key(0, 82)}},
    {"\x1b[3~", {Key(0, 83)}},
    {"\x1b[5~", {Key(0, 73)}},
    {"\x1b[6~", {Key(0, 81)}},
    // Ctrl.
    {"\x1b[1;5D", {Key(0, 115, kCtrl)}},
    {"\x1b[1;5C", {Key(0, 116, kCtrl)}},
    {"\x1b[1;5H", {Key(0, 119, kCtrl)}},
    {"\x1b[1;5F", {Key(0, 117, kCtrl)}},
    {"\x1b[5;5~", {Key(0, 132, kCtrl)}},
    {"\x1b[6;5~", {Key(0, 118, kCtrl)}},
    {"\x1b[1;5A", {Key(0, 141, kCtrl)}},
    {"\x1b[1;5B", {Key(0, 145, kCtrl)}},
    {"\x1b[2;5~", {Key(0, 146, kCtrl)}},
    {"\x1b[3;5~", {Key(0, 147, kCtrl)}},
    // Alt.
    {"\x1b[1;3A", {Key(0, 152, kAlt)}},
    {"\x1b[1;3B", {Key(0, 160, kAlt)}},
    {"\x1b[1;3D", {Key(0, 155, kAlt)}},
    {"\x1b[1;3C", {Key(0, 157, kAlt)}},
    {"\x1b[1;3H", {Key(0, 151, kAlt)}},
    {"\x1b[1;3F", {Key(0, 159, kAlt)}},
    {"\x1b[5;3~", {Key(0, 153, kAlt)}},
    {"\x1b[6;3~", {Key(0, 161, kAlt)}},
    {"\x1b[2;3~", {Key(0, 162, kAlt)}},
    {"\x1b[3;3~", {Key(0, 163, kAlt)}},
    // Shift keeps the plain scan code; Alt wins over Ctrl.
    {"\x1b[1;2A", {Key(0, 72, kShift)}},
    {"\x1b[1;2F", {Key(0, 79, kShift)}},
    {"\x1b[3;2~", {Key(0, 83, kShift)}},
    {"\x1b[1;6D", {Key(0, 115, kShift | kCtrl)}},
    {"\x1b[1;7A", {Key(0, 152, kAlt | kCtrl)}},
    // Function keys.
    {"\x1bOP", {Key(0, 59)}},
    {"\x1bOQ", {Key(0, 60)}},
    {"\x1bOR", {Key(0, 61)}},
    {"\x1bOS", {Key(0, 62)}},
    {"\x1b[11~", {Key(0, 59)}},
    {"\x1b[14~", {Key(0, 62)}},
    {"\x1b[15~", {Key(0, 63)}},
    {"\x1b[17~", {Key(0, 64)}},
    {"\x1b[20~", {Key(0, 67)}},
    {"\x1b[21~", {kAltTap}},
    {"\x1b[23~", {Key(0, 133)}},
    {"\x1b[24~", {Key(0, 134)}},
    {"\x1b[[A", {Key(0, 59)}},
    {"\x1b[[E", {Key(0, 63)}},
    {"\x1b[1;2P", {Key(0, 84, kShift)}},
    {"\x1b[1;2S", {Key(0, 87, kShift)}},
    {"\x1b[21;2~", {Key(0, 93, kShift)}},
    {"\x1b[23;2~", {Key(0, 135, kShift)}},
    {"\x1b[24;2~", {Key(0, 136, kShift)}},
    {"\x1b[1;5P", {Key(0, 94, kCtrl)}},
    {"\x1b[21;5~", {Key(0, 103, kCtrl)}},
    {"\x1b[23;5~", {Key(0, 137, kCtrl)}},
    {"\x1b[24;5~", {Key(0, 138, kCtrl)}},
    {"\x1b[1;3P", {Key(0, 104, kAlt)}},
    {"\x1b[21;3~", {Key(0, 113, kAlt)}},
    {"\x1b[23;3~", {Key(0, 139, kAlt)}},
    {"\x1b[24;3~", {Key(0, 140, kAlt)}},
    {"\x1bO5P", {Key(0, 94, kCtrl)}},
    {"\x1bO1;2Q", {Key(0, 85, kShift)}},
    {"\x1b[Z", {Key(0, 15, kShift)}},
    // ESC before a sequence is Alt with that key.
    {"\x1b\x1b[A", {Key(0, 152, kAlt)}},
    {"\x1b\x1bOP", {Key(0, 104, kAlt)}},
    {"\x1b\x1b[21~", {Key(0, 113, kAlt)}},
    {"\x1b\x1b[1;5D", {Key(0, 155, kAlt | kCtrl)}},
    // rxvt.
    {"\x1b[a", {Key(0, 72, kShift)}},
    {"\x1b[d", {Key(0, 75, kShift)}},
    {"\x1bOc", {Key(0, 116, kCtrl)}},
    {"\x1bOd", {Key(0, 115, kCtrl)}},
    {"\x1b[2^", {Key(0, 146, kCtrl)}},
    {"\x1b[3$", {Key(0, 83, kShift)}},
    {"\x1b[7$", {Key(0, 71, kShift)}},
    {"\x1b[8^", {Key(0, 117, kCtrl)}},
    {"\x1b[11^", {Key(0, 94, kCtrl)}},
    {"\x1b[25~", {Key(0, 86, kShift)}},
    {"\x1b[34~", {Key(0, 93, kShift)}},
    // The keypad in application mode.
    {"\x1bOp", {Key('0', 82)}},
    {"\x1bOq", {Key('1', 79)}},
    {"\x1bOw", {Key('7', 71)}},
    {"\x1bOy", {Key('9', 73)}},
    {"\x1bOM", {Key(13, 28)}},
    {"\x1bOj", {Key('*', 55)}},
    {"\x1bOk", {Key('+', 78)}},
    {"\x1bOm", {Key('-', 74)}},
    {"\x1bOn", {Key('.', 83)}},
    {"\x1bOo", {Key('/', 53)}},
    // xterm's modifyOtherKeys form.
    {"\x1b[27;5;9~", {Key(0, 148, kCtrl)}},
    {"\x1b[27;3;97~", {Key(0, 30, kAlt)}},
    {"\x1b[27;6;65~", {Key(1, 30, kShift | kCtrl)}},
    // Pasted text.
    {"\x1b[200~ab\x1b[201~c", {Pasted('a', 30), Pasted('b', 48), Key('c', 46)}},
    // Ignored: focus, the keypad centre, a paste end without a start.
    {"\x1b[I\x1b[O", {}},
    {"\x1b[E\x1bOE\x1b[G", {}},
    {"\x1b[201~", {}},
    // Terminal answers when none is awaited, and the kitty protocol's own events while it is
    // off: no keys.
    {"\x1b[?1u", {}},
    {"\x1b[?62;22c", {}},
    {"\x1b[>1;4000;0c", {}},
    {"\x1b\x1b[?1u\x1b\x1b[200~x", {kEscape, kEscape, Pasted('x', 45)}},
    {"\x1b[57443;3u\x1b[57443;1:3u", {}},
    {"\x1b[57441;2u", {}},
    {"\x1b[97;1:3u\x1b[97;1:2u", {}},
    {"\x1b[97;5u", {Key(1, 30, kCtrl)}},
};

TEST(InputDecoderTest, CsiAndSs3Keys) {
  ExpectTable(kCsiKeys, false);
}

// Each sequence is dropped whole: the 'x' after it is the only key.
TEST(InputDecoderTest, UnknownSequencesAreDroppedWhole) {
  const std::string kUnknown[] = {
      "\x1b[99~",
      "\x1b[1;5X",
      "\x1b[?25h",
      "\x1b[5n",
      "\x1b[12;40R",
      "\x1b[>0;95;0c",
      "\x1b[=1c",
      "\x1bO~",
      "\x1b[1;2;3;4;5;6A",
      "\x1b[1::::2u",
      "\x1b[2 q",
      "\x1b[1;2 $A",
      "\x1b[" + std::string(500, '1') + "A",
      "\x1b[" + std::string(300, ';') + "~",
      "\x1b[57358u",
      "\x1b[99999999999999999999;5A",
      "\x1b[<0;0;5M",
      "\x1b[<66;5;5M",
      "\x1b[<67;5;5M",
      "\x1b[<0;5M",
  };
  for (const std::string& bytes : EachCase(kUnknown, std::identity{})) {
    InputDecoder decoder;
    EXPECT_EQ(DecodeAll(decoder, bytes + "x"), Events{Key('x', 45)});
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(InputDecoderTest, SequenceBrokenOffByAnotherStartsAfresh) {
  InputDecoder decoder;
  EXPECT_EQ(DecodeAll(decoder, "\x1b[1;\x1b[A"), Events{Key(0, 72)});
  EXPECT_EQ(DecodeAll(decoder, "\x1b[12\x03"), Events{Key(3, 46, kCtrl)});
  EXPECT_EQ(DecodeAll(decoder, "\x1bO\r"), Events{Key(13, 28)});
}

// Each case is a run of reports into one decoder: the buttons carry over.
const std::vector<Case> kMouse = {
    {"\x1b[<0;10;5M\x1b[<0;10;5m", {Mouse(5, 10, 1), Mouse(5, 10, 0)}},
    {"\x1b[<2;3;4M\x1b[<2;3;4m", {Mouse(4, 3, 2), Mouse(4, 3, 0)}},
    {"\x1b[<1;1;1M", {Mouse(1, 1, 4)}},
    {"\x1b[<0;1;1M\x1b[<2;1;1M\x1b[<0;1;1m\x1b[<2;2;1m",
     {Mouse(1, 1, 1), Mouse(1, 1, 3), Mouse(1, 1, 2), Mouse(1, 2, 0)}},
    {"\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;3;2M", {Mouse(1, 1, 1), Mouse(1, 2, 1), Mouse(2, 3, 1)}},
    // Motion presses nothing: only a press seen before makes it a drag. urxvt reports motion
    // with no button held with the code of the button pressed last.
    {"\x1b[<34;7;8M", {Mouse(8, 7, 0)}},
    {"\x1b[<2;7;8M\x1b[<34;8;8M", {Mouse(8, 7, 2), Mouse(8, 8, 2)}},
    {"\x1b[<0;5;5M\x1b[<0;5;5m\x1b[<32;6;5M\x1b[<32;7;6M",
     {Mouse(5, 5, 1), Mouse(5, 5, 0), Mouse(5, 6, 0), Mouse(6, 7, 0)}},
    {"\x1b[32;5;5M\x1b[35;5;5M\x1b[64;6;5M", {Mouse(5, 5, 1), Mouse(5, 5, 0), Mouse(5, 6, 0)}},
    {"\x1b[<0;1;1M\x1b[<0;1;1m\x1b[<2;1;1M\x1b[<32;2;2M",
     {Mouse(1, 1, 1), Mouse(1, 1, 0), Mouse(1, 1, 2), Mouse(2, 2, 2)}},
    {"\x1b[<0;1;1M\x1b[<35;7;8M", {Mouse(1, 1, 1), Mouse(8, 7, 0)}},
    {"\x1b[<4;1;1M", {Mouse(1, 1, 1, kShift)}},
    {"\x1b[<8;1;1M", {Mouse(1, 1, 1, kAlt)}},
    {"\x1b[<16;1;1M", {Mouse(1, 1, 1, kCtrl)}},
    {"\x1b[<30;1;1M", {Mouse(1, 1, 2, kShift | kAlt | kCtrl)}},
    {"\x1b[<0;300;100M", {Mouse(100, 300, 1)}},
    // Each notch of the wheel is three Up or Down keys; the buttons held stay as they were.
    {"\x1b[<0;2;2M\x1b[<64;2;2M\x1b[<65;2;2M\x1b[<0;2;2m",
     {Mouse(2, 2, 1), kUp, kUp, kUp, kDown, kDown, kDown, Mouse(2, 2, 0)}},
    {"\x1b[<65;9;9M\x1b[<65;9;9M", {kDown, kDown, kDown, kDown, kDown, kDown}},
    {"\x1b[<80;9;9M", {kUp, kUp, kUp}},  // with Ctrl
    {"\x1b[<66;9;9M\x1b[<67;9;9M\x1b[<64;0;9M\x1b[<64;9;9m", {}},
    // An Escape just before a report is the Escape key, not Alt.
    {"\x1b\x1b[<0;4;4M", {kEscape, Mouse(4, 4, 1)}},
    {X10(0, 10, 5) + X10(3, 11, 5), {Mouse(5, 10, 1), Mouse(5, 11, 0)}},
    {X10(2, 1, 1) + X10(1, 1, 1) + X10(3, 1, 1), {Mouse(1, 1, 2), Mouse(1, 1, 6), Mouse(1, 1, 0)}},
    {X10(0, 1, 1) + X10(32, 2, 3), {Mouse(1, 1, 1), Mouse(3, 2, 1)}},
    {X10(0, 200, 24), {Mouse(24, 200, 1)}},
    {X10(16, 5, 6), {Mouse(6, 5, 1, kCtrl)}},
    {X10(64, 5, 6) + X10(65, 5, 6), {kUp, kUp, kUp, kDown, kDown, kDown}},
    {"\x1b[M" + std::string(1, ' ') +
         "\x1b"
         "!",
     {}},  // column byte below the offset
    {"\x1b[32;10;5M\x1b[35;10;5M", {Mouse(5, 10, 1), Mouse(5, 10, 0)}},
};

TEST(InputDecoderTest, MouseReports) {
  ExpectTable(kMouse, false);
}

// The sequences of a terminal's own description: they win where the built-in decoding reads the
// same bytes otherwise; the built-in decoding stays for the rest.
TEST(InputDecoderTest, KeysOfTheTerminalsDescription) {
  const KeyTable keys = {
      {"\x1b[P", NamedKey::kDelete, 0},        // the built-in reads F1
      {"\x1b[[A", NamedKey::kF1, 0},           // Linux console
      {"\x1b[3$", NamedKey::kDelete, kShift},  // rxvt
      {"\x1b[2^", NamedKey::kInsert, kCtrl},   // rxvt
      {"\x1b[2", NamedKey::kHome, 0},          // a shorter one loses to the longest that fits
      {"\x1bOw", NamedKey::kF10, 0},
      {"\x1b[M", NamedKey::kF2, 0},  // mouse report prefixes are never keys
      {"\x1b[<", NamedKey::kF3, 0},
      {"\x1bx", NamedKey::kF4, 0},  // an Escape and one byte stays Alt with it
      {"x", NamedKey::kF5, 0},      // a key without an Escape is typed text
  };
  const std::vector<Case> cases = {
      {"\x1b[P", {Key(0, 83)}},
      {"\x1b\x1b[P", {Key(0, 163, kAlt)}},
      {"\x1b[[A", {Key(0, 59)}},
      {"\x1b[3$\x1b[2^", {Key(0, 83, kShift), Key(0, 146, kCtrl)}},
      {"\x1b[2", {Key(0, 71)}},
      {"\x1bOw", {kAltTap}},
      {"\x1b[<0;3;4M", {Mouse(4, 3, 1)}},
      {X10(0, 3, 4), {Mouse(4, 3, 1)}},
      {"\x1bx", {Key(0, 45, kAlt)}},
      {"x", {Key('x', 45)}},
      {"\x1b[A\x1bOA\x1b[1;5D", {Key(0, 72), Key(0, 72), Key(0, 115, kCtrl)}},
  };
  for (const Case& c : EachCase(cases, &Case::bytes)) {
    InputDecoder decoder;
    decoder.SetKeys(keys);
    EXPECT_EQ(DecodeAll(decoder, c.bytes), c.expected);
    // Split anywhere, the same.
    for (size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(cut);
      InputDecoder split;
      split.SetKeys(keys);
      Events out;
      split.Feed(c.bytes.substr(0, cut), 1000, out);
      split.Feed(c.bytes.substr(cut), 1001, out);
      split.Flush(5000, out);
      EXPECT_EQ(out, c.expected);
    }
  }
}

// With keypad-transmit mode on, a terminal sends the keypad's digits as digits (NumLock on) and
// its cursor and editing keys (NumLock off) as ESC O and a keypad letter: those are the keys.
TEST(InputDecoderTest, KeypadKeysInKeypadTransmitMode) {
  const std::vector<Case> cases = {
      {"\x1bOx\x1bOr\x1bOt\x1bOv", {Key(0, 72), Key(0, 80), Key(0, 75), Key(0, 77)}},
      {"\x1bOw\x1bOq\x1bOy\x1bOs", {Key(0, 71), Key(0, 79), Key(0, 73), Key(0, 81)}},
      {"\x1bOp\x1bOn", {Key(0, 82), Key(0, 83)}},
      {"\x1bO2x\x1bO5t", {Key(0, 72, kShift), Key(0, 115, kCtrl)}},
      {"\x1bOu\x1bOk\x1bOM", {Key('5', 76), Key('+', 78), Key(13, 28)}},
      {"8.", {Key('8', 9), Key('.', 52)}},
  };
  for (const Case& c : EachCase(cases, &Case::bytes)) {
    InputDecoder decoder;
    decoder.SetKeypadKeys(true);
    EXPECT_EQ(DecodeAll(decoder, c.bytes), c.expected);
  }
  // Without the mode they are the keypad's digits, as NumLock on gives them.
  InputDecoder decoder;
  EXPECT_EQ(DecodeAll(decoder, "\x1bOx\x1bOp"), (Events{Key('8', 72), Key('0', 82)}));
}

const std::vector<Case> kKitty = {
    {"\x1b[27u", {kEscape}},
    {"\x1b", {kEscape}},
    {"\x1b[97u", {Key('a', 30)}},
    {"\x1b[97;2u", {Key('A', 30, kShift)}},
    {"\x1b[97:65;2u", {Key('A', 30, kShift)}},
    {"\x1b[59:58;2u", {Key(':', 39, kShift)}},
    {"\x1b[49;2u", {Key('!', 2, kShift)}},
    {"\x1b[97;65u", {Key('A', 30)}},          // Caps Lock
    {"\x1b[97;66u", {Key('a', 30, kShift)}},  // Caps Lock and Shift
    {"\x1b[49;65u", {Key('1', 2)}},
    {"\x1b[97;3u", {Key(0, 30, kAlt)}},
    {"\x1b[102;3u", {Key(0, 33, kAlt)}},
    {"\x1b[102;4u", {Key(0, 33, kShift | kAlt)}},
    {"\x1b[49;3u", {Key(0, 120, kAlt)}},
    {"\x1b[48;3u", {Key(0, 129, kAlt)}},
    {"\x1b[97;5u", {Key(1, 30, kCtrl)}},
    {"\x1b[99;5u", {Key(3, 46, kCtrl)}},
    {"\x1b[97;6u", {Key(1, 30, kShift | kCtrl)}},
    {"\x1b[50;5u", {Key(0, 3, kCtrl)}},
    {"\x1b[49;5u", {}},  // Ctrl+1 has no code on a PC
    {"\x1b[233u", {Key(130, 0)}},
    {"\x1b[13u", {Key(13, 28)}},
    {"\x1b[9u", {Key(9, 15)}},
    {"\x1b[127u", {Key(8, 14)}},
    {"\x1b[9;2u", {Key(0, 15, kShift)}},
    {"\x1b[9;5u", {Key(0, 148, kCtrl)}},
    {"\x1b[13;3u", {Key(0, 28, kAlt)}},
    {"\x1b[127;5u", {Key(127, 14, kCtrl)}},
    {"\x1b[27;3u", {Key(0, 1, kAlt)}},
    // Event types: press and repeat give the key, release nothing.
    {"\x1b[97;1:1u", {Key('a', 30)}},
    {"\x1b[97;1:2u", {Key('a', 30)}},
    {"\x1b[97;1:3u", {}},
    {"\x1b[1;1:3A", {}},
    {"\x1b[1;5:1D", {Key(0, 115, kCtrl)}},
    {"\x1b[3;1:2~", {Key(0, 83)}},
    {"\x1b[3;1:3~", {}},
    {"\x1b[21~", {kAltTap}},
    {"\x1b[21;1:2~\x1b[21;1:3~", {}},
    {"\x1b[21;2~", {Key(0, 93, kShift)}},
    {"\x1b[13~", {Key(0, 61)}},
    {"\x1b[1;2P", {Key(0, 84, kShift)}},
    {"\x1b[H\x1b[1;5F", {Key(0, 71), Key(0, 117, kCtrl)}},
    // Keypad keys.
    {"\x1b[57399u", {Key('0', 82)}},
    {"\x1b[57407u", {Key('8', 72)}},
    // With Shift the keypad's digits are its cursor keys, as with NumLock on.
    {"\x1b[57400;2u", {Key(0, 79, kShift)}},
    {"\x1b[57399;2u", {Key(0, 82, kShift)}},
    {"\x1b[57409;2u", {Key(0, 83, kShift)}},
    {"\x1b[57404;2u", {Key('5', 76, kShift)}},
    {"\x1b[57413u", {Key('+', 78)}},
    {"\x1b[57414u", {Key(13, 28)}},
    {"\x1b[57417u", {Key(0, 75)}},
    {"\x1b[57426;5u", {Key(0, 147, kCtrl)}},
    {"\x1b[57427u\x1b[57358u", {}},
    // Modifier keys report the held set on press and release.
    {"\x1b[57443;3u\x1b[57443;3:2u\x1b[57443;1:3u", {Modifiers(kAlt), Modifiers(0)}},
    {"\x1b[57449;3u\x1b[57449;1:3u", {Modifiers(kAlt), Modifiers(0)}},
    {"\x1b[57442;5u\x1b[57441;7u\x1b[57442;6:3u\x1b[57441;1:3u",
     {Modifiers(kCtrl), Modifiers(kCtrl | kShift), Modifiers(kShift), Modifiers(0)}},
    {"\x1b[57441;2u\x1b[57447;2u\x1b[57441;2:3u\x1b[57447;1:3u",
     {Modifiers(kShift), Modifiers(kShift), Modifiers(kShift), Modifiers(0)}},
    {"\x1b[57444;9u", {Modifiers(0)}},
    {"\x1b[57443;3u\x1b[102;3u\x1b[102;3:3u\x1b[57443;1:3u",
     {Modifiers(kAlt), Key(0, 33, kAlt), Modifiers(0)}},
    // A key that comes without a modifier said to be held lets it go.
    {"\x1b[57443;3u\x1b[97u", {Modifiers(kAlt), Modifiers(0), Key('a', 30)}},
    {"\x1b[57443;3u\x1b[O", {Modifiers(kAlt), Modifiers(0)}},
    {"\x1b[?15u", {}},
};

// The answers to the start-up queries are reported while they are awaited; an Escape then waits
// as long as a split sequence, so an answer split right after its ESC is still an answer.
TEST(InputDecoderTest, AnswersWhileAwaited) {
  const std::vector<Case> answers = {
      {"\x1b[?1u", {kKittySupported}},
      {"\x1b[?0u", {kKittySupported}},
      {"\x1b[?62;22c", {kDeviceAttributes}},
      {"\x1b[?1;2c", {kDeviceAttributes}},
      {"\x1b[?0u\x1b[?62c", {kKittySupported, kDeviceAttributes}},
      {"\x1b[>1;4000;0c", {}},
  };
  for (const Case& c : EachCase(answers, &Case::bytes)) {
    for (size_t split = 1; split <= c.bytes.size(); ++split) {
      InputDecoder decoder;
      decoder.SetAwaitingAnswers(true);
      Events out;
      decoder.Feed(std::string_view(c.bytes).substr(0, split), 1000, out);
      decoder.Flush(1030, out);  // longer than the Escape delay
      decoder.Feed(std::string_view(c.bytes).substr(split), 1035, out);
      decoder.Flush(5000, out);
      EXPECT_EQ(out, c.expected) << "split at " << split;
    }
  }
  // A lone Escape is still the Escape key, later.
  InputDecoder decoder;
  decoder.SetAwaitingAnswers(true);
  Events out;
  decoder.Feed("\x1b", 1000, out);
  decoder.Flush(1100, out);
  EXPECT_EQ(out, Events{});
  EXPECT_LE(decoder.MsUntilResolved(1100), 250u);
  decoder.Flush(1300, out);
  EXPECT_EQ(out, Events{kEscape});
}

// Text between the paste markers is keys marked pasted, in full and in order however it is cut
// into reads and however long the reads are apart; control codes in it are no keys, a line end
// is Enter.
TEST(InputDecoderTest, PastedText) {
  const std::vector<Case> pastes = {
      {"\x1b[200~Hi 1\x1b[201~",
       {Pasted('H', 35), Pasted('i', 23), Pasted(' ', 57), Pasted('1', 2)}},
      {"\x1b[200~a\r\nb\nc\rd\r\r\x1b[201~",
       {Pasted('a', 30), Pasted(13, 28), Pasted('b', 48), Pasted(13, 28), Pasted('c', 46),
        Pasted(13, 28), Pasted('d', 32), Pasted(13, 28), Pasted(13, 28)}},
      {"\x1b[200~\tx\x1b[201~", {Pasted(9, 15), Pasted('x', 45)}},
      // Escape, Backspace, Ctrl+C and sequences inside a paste are text, not commands.
      {"\x1b[200~\x1bq\x7f\x08\x03\x1b[A\x1b[201~",
       {Pasted('q', 16), Pasted('[', 26), Pasted('A', 30)}},
      {"\x1b[200~\xc3\xa9\xe2\x82\xac\xe2\x95\x94\x1b[201~", {Pasted(130, 0), Pasted(201, 0)}},
      {"\x1b[200~\x1b[201~x", {Key('x', 45)}},
      {"\x1b[200~\x1b[20x\x1b[201~",
       {Pasted('[', 26), Pasted('2', 3), Pasted('0', 11), Pasted('x', 45)}},
  };
  for (const Case& c : EachCase(pastes, &Case::bytes)) {
    EXPECT_EQ(DecodeAll(*std::make_unique<InputDecoder>(), c.bytes), c.expected);
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      InputDecoder decoder;
      Events out;
      // Once inside the paste, a long wait for the rest ends nothing.
      const bool inside = split >= std::string_view("\x1b[200~").size();
      const uint64_t later = inside ? 9000 : 1010;
      decoder.Feed(std::string_view(c.bytes).substr(0, split), 1000, out);
      decoder.Flush(later, out);
      if (inside) {
        EXPECT_EQ(decoder.MsUntilResolved(later), UINT64_MAX);
      }
      decoder.Feed(std::string_view(c.bytes).substr(split), later + 1, out);
      decoder.Flush(20000, out);
      EXPECT_EQ(out, c.expected) << "split at " << split;
    }
  }
  // A paste whose end never comes ends after a silence seen by Flush, not by a gap between
  // reads (the caller may have stopped reading meanwhile).
  {
    InputDecoder decoder;
    Events out;
    decoder.Feed("\x1b[200~ab\x1b[20", 1000, out);
    decoder.Feed("c", 50000, out);  // the rest of the marker was text after all
    decoder.Flush(50001, out);
    decoder.Flush(50001 + InputDecoder::kPasteSilenceMs - 1, out);
    decoder.Feed("d", 60000, out);
    decoder.Flush(60001, out);
    decoder.Flush(60001 + InputDecoder::kPasteSilenceMs, out);
    EXPECT_FALSE(decoder.Pending());
    decoder.Feed("e\x1b", 70000, out);
    decoder.Flush(70100, out);
    EXPECT_EQ(out,
              (Events{Pasted('a', 30), Pasted('b', 48), Pasted('[', 26), Pasted('2', 3),
                      Pasted('0', 11), Pasted('c', 46), Pasted('d', 32), Key('e', 18), kEscape}));
  }
  // A long paste comes whole.
  std::string text;
  for (int i = 0; i < 50000; ++i) text += static_cast<char>('a' + i % 26);
  InputDecoder decoder;
  Events out;
  const std::string bytes = "\x1b[200~" + text + "\x1b[201~";
  for (size_t at = 0; at < bytes.size(); at += 4095) {
    decoder.Feed(std::string_view(bytes).substr(at, 4095), at, out);
  }
  ASSERT_EQ(out.size(), text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_TRUE(out[i].pasted);
    ASSERT_EQ(out[i].key.ascii, text[i]) << i;
  }
}

TEST(InputDecoderTest, KittyProtocol) {
  ExpectTable(kKitty, true);
}

TEST(InputDecoderTest, KittyLoneEscapeIsTheKeyAtOnce) {
  InputDecoder decoder;
  decoder.SetKittyProtocol(true);
  Events out;
  decoder.Feed("\x1b", 0, out);
  EXPECT_EQ(out, Events{kEscape});
  EXPECT_FALSE(decoder.Pending());
  out.clear();
  decoder.Feed("a\x1b", 1, out);
  EXPECT_EQ(out, (Events{Key('a', 30), kEscape}));
}

// Every table case gives the same events however its bytes are split between reads.
void ExpectSplitsDecodeAlike(const std::vector<Case>& cases, bool kitty) {
  for (const Case& c : EachCase(cases, &Case::bytes)) {
    for (size_t split = 1; split < c.bytes.size(); ++split) {
      // With the kitty protocol a lone ESC at the end of a read is the Escape key at once, so a
      // sequence split right after its ESC is not expected to survive.
      if (kitty && c.bytes[split - 1] == '\x1b') continue;
      SCOPED_TRACE(testing::Message() << "split at " << split);
      InputDecoder decoder;
      decoder.SetKittyProtocol(kitty);
      Events out;
      decoder.Feed(std::string_view(c.bytes).substr(0, split), 1000, out);
      decoder.Flush(1010, out);
      decoder.Feed(std::string_view(c.bytes).substr(split), 1020, out);
      decoder.Flush(5000, out);
      EXPECT_EQ(out, c.expected);
    }
    if (!kitty) {
      SCOPED_TRACE("byte by byte");
      InputDecoder decoder;
      Events out;
      for (const char b : c.bytes) decoder.Feed(std::string_view(&b, 1), 1000, out);
      decoder.Flush(5000, out);
      EXPECT_EQ(out, c.expected);
    }
  }
}

TEST(InputDecoderTest, SequencesSplitAcrossReads) {
  ExpectSplitsDecodeAlike(kCsiKeys, false);
  ExpectSplitsDecodeAlike(kMouse, false);
  ExpectSplitsDecodeAlike(kKitty, true);
  // The plain table without the Escape pairs, which the split makes two separate Escapes.
  std::vector<Case> plain;
  for (const Case& c : kPlainKeys) {
    if (c.bytes.find("\x1b\x1b") == std::string::npos) plain.push_back(c);
  }
  ExpectSplitsDecodeAlike(plain, false);
}

TEST(InputDecoderTest, LoneEscapeWaitsForTheDelay) {
  InputDecoder decoder;
  Events out;
  EXPECT_EQ(decoder.MsUntilResolved(100), UINT64_MAX);
  decoder.Feed("\x1b", 100, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.Pending());
  // The caller's wait is what is left of the delay, not the whole delay again.
  EXPECT_EQ(decoder.MsUntilResolved(110), InputDecoder::kEscapeDelayMs - 10);
  decoder.Flush(100, out);
  decoder.Flush(100 + InputDecoder::kEscapeDelayMs - 1, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.MsUntilResolved(100 + InputDecoder::kEscapeDelayMs), 0u);
  decoder.Flush(100 + InputDecoder::kEscapeDelayMs, out);
  EXPECT_EQ(out, Events{kEscape});
  EXPECT_FALSE(decoder.Pending());
  decoder.Flush(1000, out);
  EXPECT_EQ(out, Events{kEscape});
}

TEST(InputDecoderTest, AltPrefixOrLoneEscape) {
  struct Timing {
    uint64_t next_at;  // when the 'x' arrives after the ESC at 0
    bool flush_between;
    Events expected;
  };
  const Timing kTimings[] = {
      {0, false, {Key(0, 45, kAlt)}},      {10, true, {Key(0, 45, kAlt)}},
      {24, false, {Key(0, 45, kAlt)}},     {25, false, {kEscape, Key('x', 45)}},
      {40, true, {kEscape, Key('x', 45)}},
  };
  for (const Timing& t : EachCase(kTimings, &Timing::next_at)) {
    InputDecoder decoder;
    Events out;
    decoder.Feed("\x1b", 0, out);
    if (t.flush_between) decoder.Flush(t.next_at, out);
    decoder.Feed("x", t.next_at, out);
    EXPECT_EQ(out, t.expected);
    EXPECT_FALSE(decoder.Pending());
  }
}

TEST(InputDecoderTest, EscapeAfterAKeyWaitsFromItsOwnArrival) {
  InputDecoder decoder;
  Events out;
  decoder.Feed("\x1b", 0, out);
  decoder.Feed("x\x1b", 20, out);
  EXPECT_EQ(out, Events{Key(0, 45, kAlt)});
  decoder.Flush(30, out);
  EXPECT_EQ(out, Events{Key(0, 45, kAlt)});
  decoder.Flush(45, out);
  EXPECT_EQ(out, (Events{Key(0, 45, kAlt), kEscape}));
}

TEST(InputDecoderTest, EscapeWithBracketAloneIsAltBracket) {
  InputDecoder decoder;
  Events out;
  decoder.Feed("\x1b[", 0, out);
  decoder.Flush(24, out);
  EXPECT_TRUE(out.empty());
  decoder.Flush(25, out);
  EXPECT_EQ(out, Events{Key(0, 26, kAlt)});
  out.clear();
  decoder.Feed("\x1bO", 100, out);
  decoder.Flush(200, out);
  EXPECT_EQ(out, Events{Key(0, 24, kAlt)});
}

TEST(InputDecoderTest, StartedSequenceWaitsLongerThanAnEscapeThenIsDropped) {
  InputDecoder decoder;
  Events out;
  decoder.Feed("\x1b[1;5", 0, out);
  decoder.Flush(100, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(decoder.Pending());
  decoder.Feed("A", 110, out);
  EXPECT_EQ(out, Events{Key(0, 141, kCtrl)});

  out.clear();
  decoder.Feed("\x1b[<0;12", 1000, out);
  decoder.Flush(5000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("\xc3", 6000, out);
  decoder.Flush(9000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(decoder.Pending());
}

TEST(InputDecoderTest, ClockGoingBackRestartsTheWait) {
  InputDecoder decoder;
  Events out;
  decoder.Feed("\x1b", 1000, out);
  decoder.Flush(10, out);
  EXPECT_TRUE(out.empty());
  decoder.Flush(35, out);
  EXPECT_EQ(out, Events{kEscape});
}

// Random and half-formed input in random pieces at random times: every event is well formed.
TEST(InputDecoderTest, RandomInputGivesOnlyWellFormedEvents) {
  const std::string kPieces[] = {
      "\x1b",       "\x1b[",    "\x1bO",     "[",        ";",         ":",
      "1",          "5",        "~",         "u",        "<",         "?",
      "M",          "m",        "A",         "\x1b[<",   "\x1b[M",    "\x1b[1;5",
      "\x1b[57443", "\x1b[?1u", "\xc3",      "\xe2\x96", "\x1b[200~", "\x1b[21~",
      "\x1b[<35;",  "\x1b[27;", "64;",       "\x1b\x1b", "\x1b[[",    "\x7f",
      "\r",         "a",        "\x1b[97;3", "3:3u",     "12;40R",    "\x1b[201~"};
  std::mt19937 rng(20240611);
  std::string input;
  while (input.size() < 300000) {
    if (rng() % 3 == 0) {
      input += static_cast<char>(rng() & 0xFF);
    } else {
      input += kPieces[rng() % std::size(kPieces)];
      if (rng() % 4 == 0) input += std::to_string(rng() % 100000);
    }
  }
  for (const bool kitty : {false, true}) {
    InputDecoder decoder;
    decoder.SetKittyProtocol(kitty);
    Events out;
    uint64_t now = 0;
    size_t at = 0;
    size_t events = 0;
    while (at < input.size()) {
      const size_t n = std::min<size_t>(1 + rng() % 24, input.size() - at);
      decoder.Feed(std::string_view(input).substr(at, n), now, out);
      at += n;
      now += rng() % 40;
      if (rng() % 5 == 0) decoder.Flush(now, out);
      for (const InputEvent& e : out) {
        EXPECT_EQ(e.modifiers & ~(kShift | kCtrl | kAlt), 0);
        switch (e.kind) {
          case InputEvent::Kind::kKey:
            EXPECT_TRUE(e.key.ascii != 0 || e.key.scan != 0);
            break;
          case InputEvent::Kind::kMouse:
            EXPECT_GE(e.row, 1);
            EXPECT_GE(e.column, 1);
            EXPECT_LE(e.buttons, 7);
            break;
          default:
            break;
        }
      }
      events += out.size();
      out.clear();
    }
    decoder.Flush(now + 1000, out);
    EXPECT_FALSE(decoder.Pending());
    EXPECT_GT(events, 10000u);
  }
}

}  // namespace
}  // namespace okapi::platform::host
