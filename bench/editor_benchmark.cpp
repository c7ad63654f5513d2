// One key of the text editor on a 2048-line text, screen update included, on the fake machine.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/text_edit.h"
#include "platform/fake/fake_machine.h"

namespace okapi::editor {
namespace {

KeyString Extended(uint8_t scan) {
  return KeyString{'\0', static_cast<char>(scan)};
}

// An editor opened on a full-width window over 2048 lines of 60 characters.
struct OpenEditor {
  OpenEditor() {
    fake.idle_service_limit = UINT64_MAX;
    lines.resize(2049);
    for (size_t n = 1; n < lines.size(); ++n) {
      lines[n] = "    line " + std::to_string(n) + std::string(50, 'x') + " end";
    }
    params.Rows = 22;
    params.Width = 78;
    params.TabWidth = 8;
    params.TextAttr = 23;
    params.Framed = kTrue;
    console.Locate(1, 1);
    editor.EditorEntry(lines, key, action, params);
  }
  void Press(const KeyString& k) {
    key = k;
    editor.EditorEntry(lines, key, action, params);
  }

  platform::FakeMachine fake;
  probes::DisplayAdapter adapter{fake};
  ui::Mouse mouse{fake};
  ui::Screen screen{fake, adapter, mouse};
  ui::Console console{fake};
  TextEdit editor{fake, adapter, screen, mouse, console};
  LineArray lines;
  EditParams params;
  KeyString key;
  int16_t action = kOpen;
};

// Down at the window's last row: every key scrolls the window by one line.
void BM_DownScrollingOneLine(benchmark::State& state) {
  OpenEditor e;
  e.params.CurLine = 22;
  for (auto _ : state) {
    if (e.params.CurLine >= 2048) {
      state.PauseTiming();
      e.Press(Extended(132));  // Ctrl-PgUp
      e.params.CurLine = 22;
      state.ResumeTiming();
    }
    e.Press(Extended(80));
  }
}
BENCHMARK(BM_DownScrollingOneLine);

// A character typed into the middle of a line and taken out again (two keys per iteration).
void BM_TypeAndBackspace(benchmark::State& state) {
  OpenEditor e;
  e.params.CurLine = 1000;
  e.params.TopLine = 990;
  e.Press("");
  e.params.CurCol = 20;
  for (auto _ : state) {
    e.Press("a");
    e.Press("\b");
  }
}
BENCHMARK(BM_TypeAndBackspace);

// PgDn: the whole text area is drawn again.
void BM_PageDownFullRedraw(benchmark::State& state) {
  OpenEditor e;
  for (auto _ : state) {
    e.Press(e.params.TopLine > 2000 ? Extended(132) : Extended(81));
  }
}
BENCHMARK(BM_PageDownFullRedraw);

// Enter in the middle of the text: a line is inserted (exchanging elements down to LastLine)
// and the window redrawn; Backspace joins it again.
void BM_EnterAndJoin(benchmark::State& state) {
  OpenEditor e;
  e.params.CurLine = 10;
  e.Press("");
  for (auto _ : state) {
    e.params.CurCol = 20;
    e.Press("\r");
    e.params.CurCol = 1;
    e.Press("\b");
  }
}
BENCHMARK(BM_EnterAndJoin);

}  // namespace
}  // namespace okapi::editor

BENCHMARK_MAIN();
