#include "platform/fake/fake_machine.h"

#include "platform/bios_data_area.h"

namespace okapi::platform {

namespace {
constexpr uint32_t kBda = Linear(bda::kSegment, 0);
constexpr uint16_t kCmosSelect = 0x70;
constexpr uint16_t kCmosData = 0x71;
}  // namespace

InputStep InputStep::Key(uint8_t ascii, uint8_t scan) {
  InputStep step;
  step.keys.push_back({ascii, scan});
  return step;
}

InputStep InputStep::Text(const std::string& text) {
  InputStep step;
  for (char c : text) step.keys.push_back({static_cast<uint8_t>(c), 0});
  return step;
}

InputStep InputStep::Flags(uint8_t flags) {
  InputStep step;
  step.flags = flags;
  return step;
}

InputStep InputStep::Mouse(int row, int column, uint16_t buttons) {
  InputStep step;
  step.cell = {row, column};
  step.buttons = buttons;
  return step;
}

InputStep InputStep::Idle(int services) {
  InputStep step;
  step.hold = services;
  return step;
}

FakeMachine::FakeMachine() {
  strings.string_capacity = kStringBytes;
  strings.array_capacity = kArrayBytes;
  Reboot();
}

void FakeMachine::Reboot() {
  Boot(mouse_installed);
  port_reads.clear();
  port_writes.clear();
  interrupts_disabled = 0;
}

void FakeMachine::SetTicks(uint32_t ticks) {
  memory.SetDword(kBda + bda::kTicks, ticks);
}

void FakeMachine::Script(std::vector<InputStep> steps) {
  for (auto& step : steps) script_.push_back(std::move(step));
  idle_services_ = 0;
}

void FakeMachine::Apply(const InputStep& step) {
  for (const KeyPair& key : step.keys) keyboard.Store(key);
  if (step.flags) keyboard.SetFlags(*step.flags);
  if (step.cell) mouse.Move((step.cell->second - 1) * 8, (step.cell->first - 1) * 8);
  if (step.buttons) mouse.SetButtons(*step.buttons);
}

void FakeMachine::ServiceInterrupts() {
  ++services;
  if (ticks_per_service) {
    const uint32_t ticks = memory.Dword(kBda + bda::kTicks) + ticks_per_service;
    memory.SetDword(kBda + bda::kTicks, ticks % bda::kTicksPerDay);
  }
  if (script_.empty()) {
    if (++idle_services_ > idle_service_limit) throw ScriptExhausted();
    return;
  }
  InputStep& step = script_.front();
  if (step.hold > 0) {
    Apply(step);
    step.keys.clear();
    step.cell.reset();
    step.buttons.reset();
    if (--step.hold > 0) return;
  }
  script_.pop_front();
}

uint8_t FakeMachine::In(uint16_t port) {
  const uint64_t reads = port_reads[port]++;
  if (auto it = port_answers.find(port); it != port_answers.end()) return it->second(reads);
  if (port == 0x3DA) return static_cast<uint8_t>(reads & 1);
  if (port == 0x3BA) return 0;
  if (port == kCmosData) return cmos[cmos_register_];
  return 0xFF;
}

void FakeMachine::Out(uint16_t port, uint8_t value) {
  port_writes.emplace_back(port, value);
  if (port == kCmosSelect) cmos_register_ = value & 0x7F;
  if (port == kCmosData) cmos[cmos_register_] = value;
}

CriticalAction FakeMachine::DosCriticalPrompt(const CriticalError&) {
  ++critical_prompts;
  return kFail;
}

uint32_t FakeMachine::CellLinear(int row, int column, int page) {
  const uint32_t columns = memory.Word(kBda + bda::kColumns);
  const uint32_t page_size = memory.Word(kBda + bda::kPageSize);
  return Linear(video.TextSegment(), 0) + page * page_size +
         2 * ((row - 1) * columns + (column - 1));
}

uint8_t FakeMachine::CharAt(int row, int column, int page) {
  return memory.Byte(CellLinear(row, column, page));
}

uint8_t FakeMachine::AttrAt(int row, int column, int page) {
  return memory.Byte(CellLinear(row, column, page) + 1);
}

std::string FakeMachine::Text(int row, int column, int length, int page) {
  std::string text;
  for (int i = 0; i < length; ++i) {
    text += static_cast<char>(CharAt(row, column + i, page));
  }
  return text;
}

std::string FakeMachine::RowText(int row, int page) {
  return Text(row, 1, memory.Word(kBda + bda::kColumns), page);
}

}  // namespace okapi::platform
