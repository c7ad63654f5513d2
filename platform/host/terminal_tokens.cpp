#include "platform/host/terminal_tokens.h"

#include <algorithm>
#include <array>
#include <optional>

namespace okapi::platform::host::input {

namespace {

// Numbers in sequences are clamped here; no meaningful parameter comes near it.
constexpr int kNumberLimit = 1000000;

// The first code of the kitty protocol's modifier keys: left Shift, Control, Alt, Super, Hyper,
// Meta, then the same six on the right.
constexpr uint32_t kKittyLeftShift = 57441;
constexpr int kModifierKeyCount = 12;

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

}  // namespace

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

namespace {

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

}  // namespace

Token NextToken(std::string_view s, bool at_end, const Dialect& dialect) {
  const auto c = static_cast<unsigned char>(s[0]);
  if (c == kEsc) return Escape(s, at_end, dialect);
  if (c >= 0x80) return Utf8Key(s);
  return ByteKey(c);
}

}  // namespace okapi::platform::host::input
