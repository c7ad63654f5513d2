// Opens the text editor on the fake machine with any text in any window, then hands it any
// sequence of keys, waiting repeats and mouse moves and presses, and checks the editor's
// invariants after every key and that closing it gives back all its string space but the paste
// buffer's, which outlives the editor.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/text_edit.h"
#include "platform/fake/fake_machine.h"
#include "tests/editor/editor_invariants.h"

using okapi::editor::BrokenInvariant;
using okapi::editor::EditParams;
using okapi::editor::KeyString;
using okapi::editor::LineArray;
using okapi::editor::TextEdit;
using okapi::platform::FakeMachine;
using okapi::platform::InputStep;

namespace {

void Require(bool holds, const std::string& what, const char* when) {
  if (holds) return;
  std::fprintf(stderr, "%s %s\n", what.c_str(), when);
  std::abort();
}

int16_t Pick(FuzzedDataProvider& in, int low, int high) {
  return static_cast<int16_t>(in.ConsumeIntegralInRange(low, high));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  FakeMachine fake;
  // A wait for input the data does not hold (the help box, a held mouse button) ends the run.
  fake.idle_service_limit = 10000;
  okapi::probes::DisplayAdapter adapter{fake};
  okapi::ui::Mouse mouse{fake};
  okapi::ui::Screen screen{fake, adapter, mouse};
  okapi::ui::Console console{fake};
  TextEdit editor{fake, adapter, screen, mouse, console};

  const int array_top = in.ConsumeIntegralInRange(1, 60);
  LineArray lines(static_cast<size_t>(array_top) + 1);
  lines[0] = okapi::editor::kElementZero;
  const int text_lines = in.ConsumeIntegralInRange(0, array_top);
  for (int n = 1; n <= text_lines; ++n)
    lines[static_cast<size_t>(n)] = in.ConsumeRandomLengthString(300);
  const size_t array_size = lines.size();
  EditParams params;
  params.Rows = Pick(in, -2, 30);
  params.Width = Pick(in, -2, 90);
  params.TabWidth = Pick(in, -5, 300);
  params.TextAttr = Pick(in, 0, 255);
  params.CurLine = Pick(in, -3, array_top + 5);
  params.CurCol = Pick(in, -3, 300);
  params.TopLine = Pick(in, -3, array_top + 5);
  params.FirstCol = Pick(in, -3, 300);
  params.InsertState = Pick(in, -1, 1);
  console.Locate(Pick(in, 1, 24), Pick(in, 1, 80));

  int16_t action = okapi::editor::kOpen;
  KeyString key;
  editor.EditorEntry(lines, key, action, params);
  const std::string broken_at_open = BrokenInvariant(fake, editor, lines, params, array_size);
  Require(broken_at_open.empty(), broken_at_open, "after opening");
  while (in.remaining_bytes() > 0) {
    const uint8_t kind = in.ConsumeIntegral<uint8_t>();
    if (kind < 0x20) {  // the pointer moves, a button goes down or up
      fake.Apply(InputStep::Mouse(Pick(in, 1, 25), Pick(in, 1, 80), Pick(in, 0, 3)));
      continue;
    }
    if (kind < 0x28) {  // a key waiting behind the next one, as a held key repeats
      fake.keyboard.Store({in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()});
      continue;
    }
    if (kind < 0x80) {
      key = KeyString{'\0', static_cast<char>(in.ConsumeIntegral<uint8_t>())};
    } else if (kind < 0x84) {
      key.clear();
    } else {
      key = KeyString(1, static_cast<char>(in.ConsumeIntegralInRange<uint8_t>(1, 255)));
    }
    if (key == KeyString{'\0', 59}) fake.keyboard.Store({27, 1});  // the help box closes on Escape
    try {
      editor.EditorEntry(lines, key, action, params);
    } catch (const okapi::platform::ScriptExhausted&) {
      return 0;
    }
    const std::string broken = BrokenInvariant(fake, editor, lines, params, array_size);
    Require(broken.empty(), broken, "after a key");
    while (fake.keyboard.Count() > 0) fake.keyboard.Take();
  }
  action = okapi::editor::kClose;
  editor.EditorEntry(lines, key, action, params);
  Require(fake.strings.StringsUsed() == editor.State().paste.string_bytes,
          "string space kept after closing beyond the paste buffer", "");
  return 0;
}
