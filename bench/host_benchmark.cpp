// Speed and output size of the terminal layer's two hot paths: turning a frame into terminal
// bytes, and decoding what the terminal sends.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/host/frame.h"
#include "platform/host/input_decoder.h"
#include "platform/host/screen_renderer.h"

namespace okapi::platform::host {
namespace {

void PutText(Frame& frame, int row, int column, const std::string& text, uint8_t attribute) {
  for (size_t i = 0; i < text.size(); ++i) {
    frame.At(row, column + static_cast<int>(i)) = Cell{static_cast<uint8_t>(text[i]), attribute};
  }
}

// The start-up screen: bar in 30 on row 1, blank body in 15, bottom line in 79 with the clock.
Frame StartScreen(const std::string& clock) {
  Frame frame;
  for (Cell& cell : frame.cells) cell = Cell{' ', 15};
  PutText(frame, 0, 0, std::string(80, ' '), 30);
  PutText(frame, 0, 3, "Equipment", 30);
  PutText(frame, 0, 34, "Files", 30);
  PutText(frame, 0, 61, "Quit", 30);
  PutText(frame, 24, 0, std::string(80, ' '), 79);
  PutText(frame, 24, 1, "Okapi Version 5.0", 79);
  PutText(frame, 24, 23, clock, 79);
  frame.At(0, 0).attribute = 0x71;  // the mouse pointer
  return frame;
}

// A full repaint, as after start-up or a resize.
void BM_RenderFullScreen(benchmark::State& state) {
  const Frame frame = StartScreen("12-31-2024   23:59:58");
  ScreenRenderer renderer(RendererOptions{});
  std::string out;
  for (auto _ : state) {
    renderer.Invalidate();
    out.clear();
    renderer.Render(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderFullScreen);

// One clock tick: the seconds change, the common case while the menu sits idle.
void BM_RenderClockTick(benchmark::State& state) {
  const Frame frames[2] = {StartScreen("12-31-2024   23:59:58"),
                           StartScreen("12-31-2024   23:59:59")};
  ScreenRenderer renderer(RendererOptions{});
  std::string out;
  renderer.Render(frames[0], out);
  size_t bytes = 0;
  int next = 1;
  for (auto _ : state) {
    out.clear();
    renderer.Render(frames[next], out);
    bytes = out.size();
    next ^= 1;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderClockTick);

// An editor window over rows 2-23 showing 78-column text lines from `top_line`, with its border
// and the scroll-bar thumb.
Frame EditorScreen(int top_line) {
  Frame frame = StartScreen("12-31-2024   23:59:58");
  for (int k = 0; k < 22; ++k) {
    std::string text = "line " + std::to_string(top_line + k) + " ";
    while (text.size() < 78) text += static_cast<char>('a' + (top_line + k + text.size()) % 26);
    frame.At(1 + k, 0) = Cell{179, 0x1F};
    PutText(frame, 1 + k, 1, text, 0x17);
    frame.At(1 + k, 79) = Cell{176, 0x70};
  }
  frame.At(2 + top_line % 20, 79) = Cell{8, 0x70};
  PutText(frame, 23, 1, std::to_string(top_line), 0x3F);
  return frame;
}

// The editor's text scrolled by one line, back and forth.
void BM_RenderEditorScrollOneLine(benchmark::State& state) {
  const Frame frames[2] = {EditorScreen(100), EditorScreen(101)};
  ScreenRenderer renderer(RendererOptions{});
  std::string out;
  renderer.Render(frames[0], out);
  size_t bytes = 0;
  int next = 1;
  for (auto _ : state) {
    out.clear();
    renderer.Render(frames[next], out);
    bytes = out.size();
    next ^= 1;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RenderEditorScrollOneLine);

// Nothing changed: what every idle poll costs.
void BM_RenderUnchanged(benchmark::State& state) {
  const Frame frame = StartScreen("12-31-2024   23:59:58");
  ScreenRenderer renderer(RendererOptions{});
  std::string out;
  renderer.Render(frame, out);
  for (auto _ : state) {
    out.clear();
    renderer.Render(frame, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_RenderUnchanged);

// A mixed stream of keys, Alt combinations and SGR mouse reports.
void BM_DecodeInput(benchmark::State& state) {
  std::string chunk;
  for (int i = 0; i < 16; ++i) {
    chunk +=
        "abc\r\x1b[A\x1b[B\x1b[21~\x1b"
        "f\x1b[<0;36;1M\x1b[<32;40;4M\x1b[<0;40;4m\x1b[3~";
  }
  std::vector<InputEvent> events;
  uint64_t now = 0;
  for (auto _ : state) {
    InputDecoder decoder;
    events.clear();
    decoder.Feed(chunk, ++now, events);
    benchmark::DoNotOptimize(events.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * chunk.size()));
  state.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_DecodeInput);

}  // namespace
}  // namespace okapi::platform::host

BENCHMARK_MAIN();
