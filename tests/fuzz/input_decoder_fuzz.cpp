// Feeds arbitrary bytes to the terminal input decoder in pieces at advancing times, both with and
// without the kitty protocol, with keys of a terminal's description that overlap the built-in
// decoding, and checks that every event it gives is well formed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/host/input_decoder.h"

using okapi::platform::host::InputDecoder;
using okapi::platform::host::InputEvent;
using okapi::platform::host::KeyTable;
using okapi::platform::host::NamedKey;

namespace {

void Check(const std::vector<InputEvent>& events) {
  constexpr uint8_t kKnown = okapi::platform::host::kModShift | okapi::platform::host::kModCtrl |
                             okapi::platform::host::kModAlt;
  for (const InputEvent& e : events) {
    if (e.modifiers & ~kKnown) std::abort();
    if (e.kind == InputEvent::Kind::kKey && e.key.ascii == 0 && e.key.scan == 0) std::abort();
    if (e.kind == InputEvent::Kind::kMouse && (e.row < 1 || e.column < 1 || e.buttons > 7)) {
      std::abort();
    }
  }
}

// Keys as the Linux console and urxvt name them, one that shadows a built-in key and prefixes of
// one another.
const KeyTable kDescribedKeys = {{"\x1b[[A", NamedKey::kF1, 0},
                                 {"\x1b[3$", NamedKey::kDelete, okapi::platform::host::kModShift},
                                 {"\x1b[2^", NamedKey::kInsert, okapi::platform::host::kModCtrl},
                                 {"\x1b[P", NamedKey::kDelete, 0},
                                 {"\x1b[2", NamedKey::kHome, 0},
                                 {"\x1bOw", NamedKey::kF10, 0}};

}  // namespace

// The first byte chooses the protocol and the piece sizes; each following byte is input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t control = data[0];
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  InputDecoder decoder;
  decoder.SetKittyProtocol(control & 1);
  decoder.SetKeys(kDescribedKeys);
  const size_t piece = 1 + (control >> 1) % 16;
  std::vector<InputEvent> events;
  uint64_t now = 0;
  for (size_t at = 0; at < input.size(); at += piece) {
    decoder.Feed(input.substr(at, piece), now, events);
    now += (control >> 5) * 5;
    if (control & 0x10) decoder.Flush(now, events);
    Check(events);
    events.clear();
  }
  // Silence long enough for an Escape, a sequence and an unfinished paste to be resolved.
  decoder.Flush(now + 1000, events);
  decoder.Flush(now + 1000 + InputDecoder::kPasteSilenceMs, events);
  Check(events);
  if (decoder.Pending()) std::abort();
  return 0;
}
