#include "platform/host/input_decoder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "platform/cp437.h"

namespace okapi::platform::host {

namespace {

constexpr char kEsc = '\x1b';
// A control sequence still without its final byte after this many bytes is garbage; the rest
// of it is skipped up to its final byte.
constexpr size_t kMaxSequenceLength = 64;
// How long a started sequence longer than an Escape and one byte waits for the rest. Terminals
// send a sequence in one write, so this is only ever reached by a sequence split in transit.
constexpr uint64_t kSequenceTimeoutMs = 250;
// Numbers in sequences are clamped here; no meaningful parameter comes near it.
constexpr int kNumberLimit = 1000000;

// The first code of the kitty protocol's modifier keys: left Shift, Control, Alt, Super, Hyper,
// Meta, then the same six on the right.
constexpr uint32_t kKittyLeftShift = 57441;
constexpr int kModifierKeyCount = 12;

enum class KeyId : uint8_t {
  kText,    // a character, by its Unicode code point
  kKeypad,  // a keypad key that types the ASCII character in `value`
  kKeypadEnter,
  kTab,
  kEnter,
  kBackspace,
  kEscape,
  kNav,       // a Nav in `value`
  kFunction,  // F1-F12, number in `value`
};

enum Nav : uint8_t { kUp, kDown, kLeft, kRight, kHome, kEnd, kPageUp, kPageDown, kInsert, kDelete };

struct NavScans {
  uint8_t plain;
  uint8_t ctrl;
  uint8_t alt;
};
constexpr NavScans kNavScans[] = {{72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157},
                                  {71, 119, 151}, {79, 117, 159}, {73, 132, 153}, {81, 118, 161},
                                  {82, 146, 162}, {83, 147, 163}};

enum class KeyEvent : uint8_t { kPress, kRepeat, kRelease };

// One decoded sequence (or byte) and how many bytes it took.
struct Token {
  enum class Type : uint8_t {
    kIncomplete,  // more bytes are needed
    kNothing,     // used up, nothing to report
    kSkip,        // the start of an overlong sequence; skip the rest of it
    kKey,
    kModifierKey,  // kitty: a modifier key, `value` its index from kKittyLeftShift
    kMouse,
    kKittySupported,
    kDeviceAttributes,
    kFocusOut,
    kPasteStart,
  };
  Type type = Type::kNothing;
  size_t length = 0;
  KeyId key = KeyId::kText;
  uint32_t value = 0;
  uint8_t modifiers = 0;
  KeyEvent event = KeyEvent::kPress;
  bool reports_modifiers = false;  // `modifiers` is the full set held (CSI and SS3 forms)
  int button_code = 0;             // mouse: the xterm button byte without its offset
  int x = 0;
  int y = 0;
  bool released = false;  // mouse: SGR release report
};

Token Simple(Token::Type type, size_t length) {
  Token t;
  t.type = type;
  t.length = length;
  return t;
}

Token Incomplete() {
  return Simple(Token::Type::kIncomplete, 0);
}
Token Nothing(size_t length) {
  return Simple(Token::Type::kNothing, length);
}

Token Key(KeyId key, uint32_t value, uint8_t modifiers, size_t length) {
  Token t = Simple(Token::Type::kKey, length);
  t.key = key;
  t.value = value;
  t.modifiers = modifiers;
  return t;
}

Token NavKey(Nav nav, uint8_t modifiers, size_t length) {
  return Key(KeyId::kNav, nav, modifiers, length);
}

// US layout: the scan code of the key that types each printable ASCII character.
constexpr std::array<uint8_t, 128> MakeScanCodes() {
  std::array<uint8_t, 128> scan{};
  struct Row {
    const char* plain;
    const char* shifted;
    uint8_t first;
  };
  const Row rows[] = {{"1234567890-=", "!@#$%^&*()_+", 2},
                      {"qwertyuiop[]", "QWERTYUIOP{}", 16},
                      {"asdfghjkl;'`", "ASDFGHJKL:\"~", 30},
                      {"\\zxcvbnm,./", "|ZXCVBNM<>?", 43}};
  for (const Row& row : rows) {
    for (int i = 0; row.plain[i] != 0; ++i) {
      scan[static_cast<unsigned char>(row.plain[i])] = static_cast<uint8_t>(row.first + i);
      scan[static_cast<unsigned char>(row.shifted[i])] = static_cast<uint8_t>(row.first + i);
    }
  }
  scan[' '] = 57;
  return scan;
}
constexpr std::array<uint8_t, 128> kScanCodes = MakeScanCodes();

bool IsLetter(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsLatin1Lower(uint32_t c) {
  return c >= 0xE0 && c <= 0xFE && c != 0xF7;
}
bool IsLatin1Upper(uint32_t c) {
  return c >= 0xC0 && c <= 0xDE && c != 0xD7;
}

// The character a key types with Shift held, US layout; Latin-1 letters too.
uint32_t Shifted(uint32_t c) {
  constexpr std::string_view kPlain = "1234567890-=[]\\;',./`";
  constexpr std::string_view kShift = "!@#$%^&*()_+{}|:\"<>?~";
  if (c >= 'a' && c <= 'z') return c - 32;
  if (IsLatin1Lower(c)) return c - 32;
  if (c < 0x80) {
    const size_t at = kPlain.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kShift[at]);
  }
  return c;
}

uint32_t ToggleCase(uint32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (IsLatin1Lower(c)) return c - 32;
  if (IsLatin1Upper(c)) return c + 32;
  return c;
}

// xterm and kitty modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, ...).
uint8_t ModifiersOf(int parameter) {
  const int bits = parameter - 1;
  if (bits <= 0) return 0;
  uint8_t m = 0;
  if (bits & 1) m |= kModShift;
  if (bits & 2) m |= kModAlt;
  if (bits & 4) m |= kModCtrl;
  return m;
}
constexpr int kKittyCapsLock = 64;

KeyEvent EventOf(int parameter) {
  if (parameter == 2) return KeyEvent::kRepeat;
  if (parameter == 3) return KeyEvent::kRelease;
  return KeyEvent::kPress;
}

// Parameters of a control sequence: up to kMax parameters of up to kMaxSub ':'-separated parts.
struct Params {
  static constexpr int kMax = 4;
  static constexpr int kMaxSub = 3;
  int count = 0;
  int sub = 0;
  bool overflow = false;
  std::array<std::array<int, kMaxSub>, kMax> value{};

  Params() {
    for (auto& p : value) p.fill(-1);
  }
  // Takes one parameter byte (digit, ';' or ':').
  void Add(char c) {
    if (count == 0) count = 1;
    if (c == ';') {
      sub = 0;
      if (++count > kMax) overflow = true;
    } else if (c == ':') {
      if (++sub >= kMaxSub) overflow = true;
    } else if (!overflow) {
      int& v = value[count - 1][sub];
      v = std::min(kNumberLimit, (v < 0 ? 0 : v * 10) + (c - '0'));
    }
  }
  int Get(int i, int part, int fallback) const {
    if (i >= count || overflow) return fallback;
    return value[i][part] < 0 ? fallback : value[i][part];
  }
};

// A key given by a code point or a kitty key code, with the kitty modifier and event values.
// `shifted` is the shifted key that kitty reports with its alternate-keys flag, or -1.
Token CodeKey(int code, int shifted, int modifier_parameter, int event, size_t length) {
  uint8_t mods = ModifiersOf(modifier_parameter);
  Token t;
  if (code >= static_cast<int>(kKittyLeftShift) &&
      code < static_cast<int>(kKittyLeftShift) + kModifierKeyCount) {
    t = Simple(Token::Type::kModifierKey, length);
    t.value = static_cast<uint32_t>(code) - kKittyLeftShift;
  } else if (code == 9) {
    t = Key(KeyId::kTab, 0, mods, length);
  } else if (code == 13) {
    t = Key(KeyId::kEnter, 0, mods, length);
  } else if (code == 27) {
    t = Key(KeyId::kEscape, 0, mods, length);
  } else if (code == 8 || code == 127) {
    t = Key(KeyId::kBackspace, 0, mods, length);
  } else if (code >= 57399 && code <= 57408) {
    t = Key(KeyId::kKeypad, static_cast<uint32_t>('0' + code - 57399), mods, length);
  } else if (code >= 57409 && code <= 57416) {
    constexpr std::string_view kKeypad = "./*-+\n=,";
    const char c = kKeypad[static_cast<size_t>(code - 57409)];
    t = c == '\n' ? Key(KeyId::kKeypadEnter, 0, mods, length)
                  : Key(KeyId::kKeypad, static_cast<uint32_t>(c), mods, length);
  } else if (code >= 57417 && code <= 57426) {
    constexpr Nav kKeypadNav[] = {kLeft,     kRight, kUp,  kDown,   kPageUp,
                                  kPageDown, kHome,  kEnd, kInsert, kDelete};
    t = NavKey(kKeypadNav[code - 57417], mods, length);
  } else if (code >= 32 && code != 127 && (code < 0xE000 || code > 0xF8FF) && code <= 0x10FFFF) {
    uint32_t c = static_cast<uint32_t>(code);
    if (mods & kModShift) c = shifted >= 0 ? static_cast<uint32_t>(shifted) : Shifted(c);
    if ((modifier_parameter - 1) & kKittyCapsLock) c = ToggleCase(c);
    t = Key(KeyId::kText, c, mods, length);
  } else {
    return Nothing(length);
  }
  t.modifiers = mods;
  t.event = EventOf(event);
  t.reports_modifiers = true;
  return t;
}

// A key typed as one byte below 0x80 other than Escape.
Token ByteKey(unsigned char c) {
  switch (c) {
    case 0x08:
    case 0x7F:
      return Key(KeyId::kBackspace, 0, 0, 1);
    case '\t':
      return Key(KeyId::kTab, 0, 0, 1);
    case '\n':
    case '\r':
      return Key(KeyId::kEnter, 0, 0, 1);
    default:
      break;
  }
  if (c >= 0x20) return Key(KeyId::kText, c, 0, 1);
  // Ctrl with a letter or with @ [ \ ] ^ _ gives the low five bits of that character.
  return Key(KeyId::kText,
             c == 0    ? '@'
             : c <= 26 ? 'a' + c - 1
                       : static_cast<uint32_t>(c + 64),
             kModCtrl, 1);
}

Token Utf8Key(std::string_view s) {
  const auto lead = static_cast<unsigned char>(s[0]);
  size_t need = 0;
  uint32_t cp = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return Nothing(1);
  }
  for (size_t k = 1; k <= need; ++k) {
    if (k >= s.size()) return Incomplete();
    const auto c = static_cast<unsigned char>(s[k]);
    if (c < low || c > high) return Nothing(k);  // the bad byte is decoded afresh
    low = 0x80;
    high = 0xBF;
    cp = cp << 6 | (c & 0x3Fu);
  }
  return Key(KeyId::kText, cp, 0, need + 1);
}

// The keys that CSI and SS3 both end in a letter: the arrows, Home, End and F1-F4, and rxvt's
// lower-case arrows, which come with Shift after CSI and with Ctrl after SS3.
std::optional<Token> LetterKey(char final, uint8_t mods, uint8_t lower_case_mods, size_t length) {
  constexpr std::string_view kNavFinals = "ABCDHF";
  constexpr Nav kNavs[] = {kUp, kDown, kRight, kLeft, kHome, kEnd};
  if (const size_t at = kNavFinals.find(final); at != std::string_view::npos) {
    return NavKey(kNavs[at], mods, length);
  }
  if (final >= 'a' && final <= 'd')
    return NavKey(kNavs[final - 'a'], mods | lower_case_mods, length);
  if (final >= 'P' && final <= 'S') {
    return Key(KeyId::kFunction, static_cast<uint32_t>(final - 'P' + 1), mods, length);
  }
  return std::nullopt;
}

// Keys of the '~' family: CSI code ; modifiers ~ (xterm, kitty), and rxvt's forms that end in
// '^' (Ctrl), '$' (Shift) or '@' (Ctrl+Shift) instead of a modifier parameter.
Token TildeKey(const Params& p, char final, size_t length) {
  const int code = p.Get(0, 0, -1);
  int modifier_parameter = p.Get(1, 0, 1);
  const int event = p.Get(1, 1, 1);
  if (final == '~' && code == 27 && p.count >= 3) {  // xterm modifyOtherKeys
    return CodeKey(p.Get(2, 0, -1), -1, modifier_parameter, event, length);
  }
  if (final == '^') modifier_parameter = 1 + 4;
  if (final == '$') modifier_parameter = 1 + 1;
  if (final == '@') modifier_parameter = 1 + 1 + 4;
  uint8_t mods = ModifiersOf(modifier_parameter);
  // 1-8: Home, Insert, Delete, End, Page Up, Page Down, and rxvt's Home and End.
  constexpr Nav kNavs[] = {kHome, kInsert, kDelete, kEnd, kPageUp, kPageDown, kHome, kEnd};
  // F1-F12 as 11-15, 17-21, 23, 24; rxvt's Shift+F3 to Shift+F10 as 25, 26, 28, 29, 31-34.
  constexpr int kFunctionCodes[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23,
                                    24, -1, -1, 25, 26, 28, 29, 31, 32, 33, 34};
  Token t;
  if (code >= 1 && code <= 8) {
    t = NavKey(kNavs[code - 1], mods, length);
  } else {
    const int* found = std::find(std::begin(kFunctionCodes), std::end(kFunctionCodes), code);
    if (found == std::end(kFunctionCodes)) return Nothing(length);
    int number = static_cast<int>(found - kFunctionCodes) + 1;
    if (number > 12) {
      number -= 12;
      mods |= kModShift;
    }
    t = Key(KeyId::kFunction, static_cast<uint32_t>(number), mods, length);
  }
  t.event = EventOf(event);
  t.reports_modifiers = true;
  return t;
}

Token MouseReport(int button_code, int x, int y, bool released, size_t length) {
  Token t = Simple(Token::Type::kMouse, length);
  t.button_code = button_code;
  t.x = x;
  t.y = y;
  t.released = released;
  return t;
}

// A CSI key ending in a letter, CSI [1 ; modifiers[:event]] letter, with its modifiers and event.
Token CsiLetterKey(const Params& p, Token t) {
  t.modifiers |= ModifiersOf(p.Get(1, 0, 1));
  t.event = EventOf(p.Get(1, 1, 1));
  t.reports_modifiers = true;
  return t;
}

// `s` starts with ESC [.
Token Csi(std::string_view s) {
  size_t i = 2;
  char prefix = 0;
  if (i < s.size() && s[i] >= '<' && s[i] <= '?') prefix = s[i++];
  Params p;
  bool malformed = false;
  for (; i < s.size(); ++i) {
    if (i >= kMaxSequenceLength) return Simple(Token::Type::kSkip, i);
    const char c = s[i];
    if ((c >= '0' && c <= '9') || c == ';' || c == ':') {
      p.Add(c);
    } else if (c >= '<' && c <= '?') {
      malformed = true;
    } else {
      break;
    }
  }
  char intermediate = 0;
  for (; i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F; ++i) {
    if (i >= kMaxSequenceLength) return Simple(Token::Type::kSkip, i);
    // rxvt ends its Shift forms of the editing and function keys with '$'.
    if (s[i] == '$' && prefix == 0 && intermediate == 0 && p.count == 1) {
      const Token t = TildeKey(p, '$', i + 1);
      if (t.type == Token::Type::kKey) return t;
    }
    if (intermediate != 0) malformed = true;
    intermediate = s[i];
  }
  if (i >= s.size()) return Incomplete();
  const char final = s[i];
  if (final < 0x40 || final > 0x7E) return Nothing(i);  // broken off; the byte starts afresh
  const size_t length = i + 1;
  if (malformed || p.overflow || intermediate != 0) return Nothing(length);

  if (prefix == '<') {
    if ((final != 'M' && final != 'm') || p.count != 3) return Nothing(length);
    return MouseReport(p.Get(0, 0, -1), p.Get(1, 0, 0), p.Get(2, 0, 0), final == 'm', length);
  }
  if (prefix == '?') {
    if (final == 'u') return Simple(Token::Type::kKittySupported, length);
    if (final == 'c') return Simple(Token::Type::kDeviceAttributes, length);
    return Nothing(length);
  }
  if (prefix != 0) return Nothing(length);

  switch (final) {
    case '~':
      if (p.count == 1 && p.Get(0, 0, -1) == 200) return Simple(Token::Type::kPasteStart, length);
      return TildeKey(p, final, length);
    case '^':
    case '@':
      return TildeKey(p, final, length);
    case 'u':
      return CodeKey(p.Get(0, 0, -1), p.Get(0, 1, -1), p.Get(1, 0, 1), p.Get(1, 1, 1), length);
    case 'M':
      if (p.count == 0) {  // X10 mouse: three bytes follow, each offset by 32
        if (s.size() < length + 3) return Incomplete();
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[length + k]) - 32; };
        return MouseReport(b(0), b(1), b(2), false, length + 3);
      }
      if (p.count == 3) {  // urxvt: the X10 values in decimal
        return MouseReport(p.Get(0, 0, 0) - 32, p.Get(1, 0, 0), p.Get(2, 0, 0), false, length);
      }
      return Nothing(length);
    case '[':  // Linux console: F1-F5 as CSI [ A to CSI [ E
      if (p.count != 0) return Nothing(length);
      if (s.size() <= length) return Incomplete();
      if (s[length] < 'A' || s[length] > 'E') return Nothing(length);
      return Key(KeyId::kFunction, static_cast<uint32_t>(s[length] - 'A' + 1), 0, length + 1);
    case 'O':
      return p.count == 0 ? Simple(Token::Type::kFocusOut, length) : Nothing(length);
    case 'Z':  // Shift+Tab
      return CsiLetterKey(p, Key(KeyId::kTab, 0, kModShift, length));
    default:
      if (p.Get(0, 0, 1) != 1) return Nothing(length);
      if (const std::optional<Token> t =
              LetterKey(final, ModifiersOf(p.Get(1, 0, 1)), kModShift, length)) {
        return CsiLetterKey(p, *t);
      }
      return Nothing(length);
  }
}

// The keypad's cursor and editing keys in the order of its digits 0-9, as a PC keypad has them
// with NumLock off; 5 has none.
constexpr std::optional<Nav> kKeypadNavs[] = {kInsert,      kEnd,   kDown, kPageDown, kLeft,
                                              std::nullopt, kRight, kHome, kUp,       kPageUp};

// `s` starts with ESC O: the cursor keys, F1-F4 and the keypad in application mode. Old xterms
// put a modifier parameter before the final byte. With `keypad_keys` the terminal was asked for
// its keypad-transmit mode, in which it sends the keypad's digits as digits (NumLock on) and its
// cursor and editing keys (NumLock off) as these sequences.
Token Ss3(std::string_view s, bool keypad_keys) {
  size_t i = 2;
  int modifier_parameter = 1;
  int number = -1;
  for (; i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';'); ++i) {
    if (i >= 8) return Nothing(i);
    if (s[i] == ';') {
      number = -1;
    } else {
      number = (number < 0 ? 0 : number * 10) + (s[i] - '0');
      modifier_parameter = number;
    }
  }
  if (i >= s.size()) return Incomplete();
  const char final = s[i];
  if (final < 0x20 || final > 0x7E) return Nothing(i);
  const size_t length = i + 1;
  const uint8_t mods = ModifiersOf(modifier_parameter);
  if (std::optional<Token> t = LetterKey(final, mods, kModCtrl, length)) {
    t->reports_modifiers = true;
    return *t;
  }
  Token t;
  // The keypad: p-y are the digits, the others its operators, Enter, Tab and space.
  constexpr std::string_view kKeypadFinals = "jklmnoX";
  constexpr std::string_view kKeypadChars = "*+,-./=";
  if (final >= 'p' && final <= 'y' && keypad_keys && kKeypadNavs[final - 'p']) {
    t = NavKey(*kKeypadNavs[final - 'p'], mods, length);
  } else if (final == 'n' && keypad_keys) {
    t = NavKey(kDelete, mods, length);
  } else if (final >= 'p' && final <= 'y') {
    t = Key(KeyId::kKeypad, static_cast<uint32_t>('0' + final - 'p'), mods, length);
  } else if (const size_t at = kKeypadFinals.find(final); at != std::string_view::npos) {
    t = Key(KeyId::kKeypad, static_cast<uint32_t>(kKeypadChars[at]), mods, length);
  } else if (final == 'M') {
    t = Key(KeyId::kKeypadEnter, 0, mods, length);
  } else if (final == 'I') {
    t = Key(KeyId::kTab, 0, mods, length);
  } else if (final == ' ') {
    t = Key(KeyId::kText, ' ', mods, length);
  } else {
    return Nothing(length);
  }
  t.reports_modifiers = true;
  return t;
}

// What the terminal's own description and modes add to the built-in decoding.
struct Dialect {
  const KeyTable& keys;
  bool keypad_keys;  // keypad-transmit mode is on
};

Token NextToken(std::string_view s, bool at_end, const Dialect& dialect);

// A key of the terminal's description at the start of `s`, the longest that fits; incomplete
// while all of `s` is the start of one and more bytes may come.
std::optional<Token> DescribedKey(std::string_view s, bool at_end, const KeyTable& keys) {
  const KeySequence* found = nullptr;
  for (const KeySequence& k : keys) {
    if (!at_end && k.bytes.size() > s.size() && std::string_view(k.bytes).starts_with(s)) {
      return Incomplete();
    }
    if (s.starts_with(k.bytes) && (found == nullptr || k.bytes.size() > found->bytes.size())) {
      found = &k;
    }
  }
  if (found == nullptr) return std::nullopt;
  const auto named = static_cast<uint32_t>(found->key);
  const auto first_function = static_cast<uint32_t>(NamedKey::kF1);
  Token t = named < first_function
                ? NavKey(static_cast<Nav>(named), found->modifiers, found->bytes.size())
                : Key(KeyId::kFunction, named - first_function + 1, found->modifiers,
                      found->bytes.size());
  t.reports_modifiers = true;
  return t;
}

// ESC before a key is Alt with that key. Before anything else (a mouse report, a terminal
// answer, a byte that is no key) it is the Escape key, and what follows is decoded on its own.
Token AltOrEscape(Token t) {
  if (t.type == Token::Type::kIncomplete) return t;
  if (t.type != Token::Type::kKey) return Key(KeyId::kEscape, 0, 0, 1);
  t.modifiers |= kModAlt;
  ++t.length;
  return t;
}

// `s` starts with ESC.
Token Escape(std::string_view s, bool at_end, const Dialect& dialect) {
  const Token escape_key = Key(KeyId::kEscape, 0, 0, 1);
  if (s.size() == 1) return at_end ? escape_key : Incomplete();
  if (const std::optional<Token> described = DescribedKey(s, at_end, dialect.keys)) {
    return *described;
  }
  const char next = s[1];
  if (next == '[' || next == 'O') {
    // Alone, ESC [ and ESC O are Alt+[ and Alt+Shift+O.
    if (s.size() == 2 && at_end) return Key(KeyId::kText, next, kModAlt, 2);
    return next == '[' ? Csi(s) : Ss3(s, dialect.keypad_keys);
  }
  if (next == kEsc) {
    // Before a sequence the first ESC may be Alt; before another Escape it is the Escape key.
    if (s.size() == 2) return at_end ? escape_key : Incomplete();
    if (s[2] == '[' || s[2] == 'O') return AltOrEscape(Escape(s.substr(1), at_end, dialect));
    return escape_key;
  }
  return AltOrEscape(NextToken(s.substr(1), at_end, dialect));
}

// The token at the start of `s`. With `at_end` no more bytes follow.
Token NextToken(std::string_view s, bool at_end, const Dialect& dialect) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == kEsc) return Escape(s, at_end, dialect);
  if (c >= 0x80) return Utf8Key(s);
  return ByteKey(c);
}

std::optional<KeyPair> TextPair(uint32_t c, uint8_t mods) {
  if (c >= 0x80) {
    // Only the upper half: the glyphs of the control codes would read as control keys.
    const std::optional<uint8_t> code = UnicodeToCp437(static_cast<char32_t>(c));
    if (!code || *code < 0x80) return std::nullopt;
    return KeyPair{*code, 0};
  }
  if (c < 0x20 || c == 0x7F) return std::nullopt;
  const uint8_t scan = kScanCodes[c];
  if (mods & kModAlt) {
    if (c == ' ') return KeyPair{' ', scan};
    // Alt with the digit row: 1 to = are 120 to 131.
    return KeyPair{0, static_cast<uint8_t>(scan <= 13 ? scan + 118 : scan)};
  }
  if (mods & kModCtrl) {
    if (IsLetter(c)) return KeyPair{static_cast<uint8_t>(c & 0x1F), scan};
    switch (scan) {
      case 3:  // 2 @
        return KeyPair{0, scan};
      case 7:  // 6 ^
        return KeyPair{30, scan};
      case 12:  // - _
        return KeyPair{31, scan};
      case 26:  // [ {
        return KeyPair{27, scan};
      case 27:  // ] }
        return KeyPair{29, scan};
      case 43:  // \ |
        return KeyPair{28, scan};
      case 57:
        return KeyPair{' ', scan};
      default:
        return std::nullopt;  // no code on a PC
    }
  }
  return KeyPair{static_cast<uint8_t>(c), scan};
}

uint8_t KeypadScan(uint32_t c) {
  constexpr std::string_view kKeys = "0123456789.,+-*/=";
  constexpr uint8_t kScans[] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83, 83, 78, 74, 55, 53, 13};
  const size_t at = kKeys.find(static_cast<char>(c));
  return at == std::string_view::npos ? 0 : kScans[at];
}

uint8_t FunctionScan(uint32_t number, uint8_t mods) {
  const bool alt = mods & kModAlt;
  const bool ctrl = mods & kModCtrl;
  const bool shift = mods & kModShift;
  if (number <= 10) {
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : 59;
    return static_cast<uint8_t>(base + static_cast<int>(number) - 1);
  }
  const int offset = alt ? 6 : ctrl ? 4 : shift ? 2 : 0;
  return static_cast<uint8_t>((number == 11 ? 133 : 134) + offset);
}

// The pair a PC BIOS gives for the key; Alt goes before Ctrl, Ctrl before Shift.
std::optional<KeyPair> PcPair(KeyId key, uint32_t value, uint8_t mods) {
  const bool alt = mods & kModAlt;
  const bool ctrl = mods & kModCtrl;
  switch (key) {
    case KeyId::kText:
      return TextPair(value, mods);
    case KeyId::kKeypad:
      // With Shift the keypad's digits and point are its cursor and editing keys, as a PC with
      // NumLock on gives them (Shift with the keypad's arrows marks a block in the editor).
      if ((mods & kModShift) && value != '5' &&
          std::string_view("0123456789.").find(static_cast<char>(value)) !=
              std::string_view::npos) {
        return KeyPair{0, KeypadScan(value)};
      }
      return KeyPair{static_cast<uint8_t>(value), KeypadScan(value)};
    case KeyId::kKeypadEnter:
      return alt ? KeyPair{0, 166} : ctrl ? KeyPair{10, 28} : KeyPair{13, 28};
    case KeyId::kTab:
      return alt                  ? KeyPair{0, 165}
             : ctrl               ? KeyPair{0, 148}
             : (mods & kModShift) ? KeyPair{0, 15}
                                  : KeyPair{9, 15};
    case KeyId::kEnter:
      return alt ? KeyPair{0, 28} : ctrl ? KeyPair{10, 28} : KeyPair{13, 28};
    case KeyId::kBackspace:
      return alt ? KeyPair{0, 14} : ctrl ? KeyPair{127, 14} : KeyPair{8, 14};
    case KeyId::kEscape:
      return alt ? KeyPair{0, 1} : KeyPair{27, 1};
    case KeyId::kNav: {
      const NavScans& s = kNavScans[value];
      return KeyPair{0, alt ? s.alt : ctrl ? s.ctrl : s.plain};
    }
    case KeyId::kFunction:
      return KeyPair{0, FunctionScan(value, mods)};
  }
  return std::nullopt;
}

InputEvent Event(InputEvent::Kind kind, uint8_t mods = 0) {
  InputEvent e;
  e.kind = kind;
  e.modifiers = mods;
  return e;
}

InputEvent ModifiersEvent(uint8_t mods) {
  return Event(InputEvent::Kind::kModifiers, mods);
}

// The modifier set of the kitty modifier keys held (bit i = key kKittyLeftShift + i).
uint8_t HeldModifiers(uint16_t keys) {
  uint8_t m = 0;
  if (keys & (1u << 0 | 1u << 6)) m |= kModShift;
  if (keys & (1u << 1 | 1u << 7)) m |= kModCtrl;
  if (keys & (1u << 2 | 1u << 8)) m |= kModAlt;
  return m;
}

// A key event tells the full set of modifiers held; a modifier key whose release was missed
// (the window lost the focus meanwhile) is let go.
void ForgetReleased(uint16_t& keys, uint8_t reported, std::vector<InputEvent>& out) {
  const uint8_t before = HeldModifiers(keys);
  if (!(reported & kModShift)) keys &= static_cast<uint16_t>(~(1u << 0 | 1u << 6));
  if (!(reported & kModCtrl)) keys &= static_cast<uint16_t>(~(1u << 1 | 1u << 7));
  if (!(reported & kModAlt)) keys &= static_cast<uint16_t>(~(1u << 2 | 1u << 8));
  if (HeldModifiers(keys) != before) out.push_back(ModifiersEvent(HeldModifiers(keys)));
}

// Each notch of the mouse wheel is this many Up or Down keys, as terminals scroll with the wheel
// in their alternate screen (xterm's alternate-scroll mode).
constexpr int kKeysPerWheelNotch = 3;

// The cursor key a wheel report stands for: Up for a notch away from the user, Down for one
// towards. Nothing for other reports, sideways wheels and the release a terminal may report.
std::optional<Nav> WheelKey(const Token& t) {
  const int b = t.button_code;
  if (b < 0 || b > 255 || (b & (64 | 128)) != 64 || t.released || t.x < 1 || t.y < 1) {
    return std::nullopt;
  }
  if ((b & 3) == 0) return kUp;
  if ((b & 3) == 1) return kDown;
  return std::nullopt;
}

// Applies a mouse report to the buttons held. Wheel reports and reports off the screen give
// nothing.
std::optional<InputEvent> MouseEvent(const Token& t, uint16_t& buttons) {
  const int b = t.button_code;
  if (b < 0 || b > 255 || (b & (64 | 128)) || t.x < 1 || t.y < 1) return std::nullopt;
  const int low = b & 3;
  const uint16_t bit = low == 0 ? 1 : low == 1 ? 4 : low == 2 ? 2 : 0;
  if (b & 32) {
    // Motion moves the pointer and presses nothing: urxvt reports motion with no button held
    // with the code of the button pressed last. Motion reported with no button at all tells
    // that every button is up, whatever release was missed.
    if (bit == 0) buttons = 0;
  } else if (t.released && bit != 0) {
    buttons = static_cast<uint16_t>(buttons & ~bit);
  } else if (t.released || bit == 0) {
    buttons = 0;  // X10 release: all buttons up
  } else {
    buttons = static_cast<uint16_t>(buttons | bit);
  }
  InputEvent e = Event(InputEvent::Kind::kMouse);
  e.row = t.y;
  e.column = t.x;
  e.buttons = buttons;
  if (b & 4) e.modifiers |= kModShift;
  if (b & 8) e.modifiers |= kModAlt;
  if (b & 16) e.modifiers |= kModCtrl;
  return e;
}

constexpr std::string_view kPasteEnd = "\x1b[201~";

InputEvent PastedKey(KeyId key, uint32_t value) {
  InputEvent e = Event(InputEvent::Kind::kKey);
  e.key = *PcPair(key, value, 0);
  e.pasted = true;
  return e;
}

}  // namespace

void InputDecoder::SetKeys(KeyTable keys) {
  std::erase_if(keys, [](const KeySequence& k) {
    const std::string_view bytes = k.bytes;
    return bytes.size() < 3 || bytes.size() > kMaxSequenceLength || bytes[0] != kEsc ||
           bytes.starts_with("\x1b[<") || bytes.starts_with("\x1b[M") || k.key > NamedKey::kF10;
  });
  keys_ = std::move(keys);
}

void InputDecoder::Feed(std::string_view bytes, uint64_t now_ms, std::vector<InputEvent>& out) {
  ResolveStale(now_ms, out);
  quiet_ = false;
  const bool was_empty = pending_.empty();
  const size_t total = pending_.size() + bytes.size();
  pending_.append(bytes);
  Decode(false, out);
  if (was_empty || pending_.size() < total) pending_since_ms_ = now_ms;
}

void InputDecoder::Flush(uint64_t now_ms, std::vector<InputEvent>& out) {
  discarding_ = false;
  if (pasting_) {
    if (!quiet_ || now_ms < quiet_since_ms_) {
      quiet_ = true;
      quiet_since_ms_ = now_ms;
    } else if (now_ms - quiet_since_ms_ >= kPasteSilenceMs) {
      // The end marker is not coming: what is left of the paste is dropped.
      pasting_ = false;
      pending_.clear();
    }
    return;
  }
  ResolveStale(now_ms, out);
}

size_t InputDecoder::DecodePaste(std::string_view s, std::vector<InputEvent>& out) {
  const auto c = static_cast<unsigned char>(s[0]);
  const bool after_cr = paste_after_cr_;
  paste_after_cr_ = false;
  if (c == kEsc) {
    if (s.substr(0, kPasteEnd.size()) == kPasteEnd) {
      pasting_ = false;
      return kPasteEnd.size();
    }
    if (kPasteEnd.substr(0, s.size()) == s) {
      paste_after_cr_ = after_cr;
      return 0;
    }
    return 1;  // an Escape in pasted text is no key
  }
  if (c == '\r' || c == '\n') {
    // CR, LF and CR LF each end a line: Enter.
    if (c == '\n' && after_cr) return 1;
    out.push_back(PastedKey(KeyId::kEnter, 0));
    paste_after_cr_ = c == '\r';
    return 1;
  }
  if (c == '\t') {
    out.push_back(PastedKey(KeyId::kTab, 0));
    return 1;
  }
  if (c < 0x20 || c == 0x7F) return 1;  // other control codes in pasted text are no keys
  if (c < 0x80) {
    out.push_back(PastedKey(KeyId::kText, c));
    return 1;
  }
  const Token t = Utf8Key(s);
  if (t.type == Token::Type::kIncomplete) {
    paste_after_cr_ = after_cr;
    return 0;
  }
  if (t.type == Token::Type::kKey) {
    if (TextPair(t.value, 0)) out.push_back(PastedKey(KeyId::kText, t.value));
  }
  return t.length;
}

uint64_t InputDecoder::ResolveAtMs() const {
  // An Escape with at most one byte after it may be a key of its own or an Alt prefix.
  const bool escape_prefix =
      !awaiting_answers_ && pending_[0] == kEsc &&
      (pending_.size() == 1 ||
       (pending_.size() == 2 && (pending_[1] == kEsc || pending_[1] == '[' || pending_[1] == 'O')));
  return pending_since_ms_ + (escape_prefix ? kEscapeDelayMs : kSequenceTimeoutMs);
}

uint64_t InputDecoder::MsUntilResolved(uint64_t now_ms) const {
  if (pending_.empty() || pasting_) return UINT64_MAX;
  const uint64_t due = ResolveAtMs();
  return due > now_ms ? due - now_ms : 0;
}

void InputDecoder::ResolveStale(uint64_t now_ms, std::vector<InputEvent>& out) {
  if (pending_.empty() || pasting_) return;
  if (now_ms < pending_since_ms_) {  // the clock went back: wait afresh
    pending_since_ms_ = now_ms;
    return;
  }
  if (now_ms >= ResolveAtMs()) Decode(true, out);
}

void InputDecoder::Decode(bool at_end, std::vector<InputEvent>& out) {
  size_t pos = 0;
  while (pos < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(pos);
    if (pasting_) {
      const size_t used = DecodePaste(rest, out);
      if (used == 0) break;
      pos += used;
      continue;
    }
    if (discarding_) {
      const auto c = static_cast<unsigned char>(rest[0]);
      if (c >= 0x20 && c <= 0x7E) ++pos;
      if (c < 0x20 || c > 0x3F) discarding_ = false;
      continue;
    }
    // With the kitty protocol the Escape key comes as a sequence, so a lone ESC is the key.
    const bool lone_escape = kitty_ && !awaiting_answers_ && rest.size() == 1 && rest[0] == kEsc;
    const Token t = NextToken(rest, at_end || lone_escape, {keys_, keypad_keys_});
    if (t.type == Token::Type::kIncomplete) {
      if (at_end) pos = pending_.size();  // its rest never came: dropped
      break;
    }
    pos += t.length;
    switch (t.type) {
      case Token::Type::kIncomplete:
      case Token::Type::kNothing:
        break;
      case Token::Type::kSkip:
        discarding_ = true;
        break;
      case Token::Type::kKey: {
        if (!kitty_ && t.event != KeyEvent::kPress) break;  // only the protocol reports these
        if (t.reports_modifiers) ForgetReleased(modifier_keys_, t.modifiers, out);
        if (t.event == KeyEvent::kRelease) break;
        if (t.key == KeyId::kFunction && t.value == 10 && t.modifiers == 0) {
          // F10 alone stands for pressing and releasing Alt alone.
          if (t.event == KeyEvent::kPress) out.push_back(Event(InputEvent::Kind::kAltTap));
          break;
        }
        if (const std::optional<KeyPair> pair = PcPair(t.key, t.value, t.modifiers)) {
          InputEvent e = Event(InputEvent::Kind::kKey, t.modifiers);
          e.key = *pair;
          out.push_back(e);
        }
        break;
      }
      case Token::Type::kModifierKey:
        if (!kitty_ || t.event == KeyEvent::kRepeat) break;
        if (t.event == KeyEvent::kRelease) {
          modifier_keys_ = static_cast<uint16_t>(modifier_keys_ & ~(1u << t.value));
        } else {
          modifier_keys_ = static_cast<uint16_t>(modifier_keys_ | 1u << t.value);
        }
        out.push_back(ModifiersEvent(HeldModifiers(modifier_keys_)));
        break;
      case Token::Type::kMouse:
        if (const std::optional<Nav> nav = WheelKey(t)) {
          InputEvent e = Event(InputEvent::Kind::kKey);
          e.key = *PcPair(KeyId::kNav, *nav, 0);
          out.insert(out.end(), kKeysPerWheelNotch, e);
        } else if (const std::optional<InputEvent> e = MouseEvent(t, mouse_buttons_)) {
          out.push_back(*e);
        }
        break;
      case Token::Type::kKittySupported:
        if (awaiting_answers_) out.push_back(Event(InputEvent::Kind::kKittySupported));
        break;
      case Token::Type::kDeviceAttributes:
        if (awaiting_answers_) out.push_back(Event(InputEvent::Kind::kDeviceAttributes));
        break;
      case Token::Type::kPasteStart:
        pasting_ = true;
        paste_after_cr_ = false;
        break;
      case Token::Type::kFocusOut:
        // Keys released while another window had the focus never report their release.
        if (HeldModifiers(modifier_keys_) != 0) out.push_back(ModifiersEvent(0));
        modifier_keys_ = 0;
        break;
    }
  }
  pending_.erase(0, pos);
}

}  // namespace okapi::platform::host
