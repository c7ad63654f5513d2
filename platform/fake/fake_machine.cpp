/*
 * Implements the scripted test machine. Script queues input steps, and each ServiceInterrupts call
 * advances the BIOS tick counter in memory and serves the front step to the keyboard and mouse.
 * Waits call ServiceForWait and SleepForInput, which move the fake clock only when no scripted
 * input is due. Port traffic is counted and logged, and screen reads address video memory by the
 * BIOS column count and page size.
 */
#include "platform/fake/fake_machine.h"

#include "platform/bios_data_area.h"
#include "platform/pc_hardware.h"

namespace okapi::platform {

namespace {
constexpr uint32_t kBda = Linear(bda::kSegment, 0);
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

HostFacts FakeMachine::TypicalFacts() {
  HostFacts facts;
  facts.total_memory_k = 4096;
  facts.available_memory_k = 3072;
  facts.diskette_types = {4, 0};
  facts.parallel_ports = 1;
  facts.printer_status = {0x90, 0, 0};
  facts.serial_ports = 2;
  facts.fpu = true;
  facts.bios_date = "04/15/91";
  return facts;
}

// Cleared after booting, so these logs hold only what happens from here on.
void FakeMachine::Reboot() {
  Boot(mouse_installed);
  BootHardware(boot_facts);
  port_reads.clear();
  port_writes.clear();
  interrupts_disabled = 0;
}

void FakeMachine::SetTicks(uint32_t ticks) {
  memory.SetDword(kBda + bda::kTicks, ticks);
}

// Steps go behind any not yet served, and the idle count restarts for the new script.
void FakeMachine::Script(std::vector<InputStep> steps) {
  for (auto& step : steps) script_.push_back(std::move(step));
  idle_services_ = 0;
}

void FakeMachine::Apply(const InputStep& step) {
  for (const KeyPair& key : step.keys) keyboard.Store(key);
  if (step.flags) keyboard.SetFlags(*step.flags);
  // Rows and columns are 1-based with 8 pixels per cell: row 3, column 10 puts the pointer at x
  // 72, y 16.
  if (step.cell) mouse.Move((step.cell->second - 1) * 8, (step.cell->first - 1) * 8);
  if (step.buttons) mouse.SetButtons(*step.buttons);
}

bool FakeMachine::InputComes() {
  if (script_.empty()) return false;
  const InputStep& step = script_.front();
  // An Idle step, or flags equal to the current ones, brings no input and so does not end a wait.
  return !step.keys.empty() || step.cell || step.buttons ||
         (step.flags && *step.flags != keyboard.Flags());
}

bool FakeMachine::ServiceForWait() {
  // Input the script brings next is left for the program's next poll to take, as on the host.
  if (InputComes() || keyboard.Count() > 0) return true;
  ServiceInterrupts();
  return keyboard.Count() > 0;
}

void FakeMachine::SleepForInput(uint64_t micros) {
  sleeps.push_back(micros);
  // A wait the next step will end takes no time; otherwise the whole requested sleep passes on the
  // clock.
  if (!InputComes()) clock_micros += micros;
}

void FakeMachine::ServiceInterrupts() {
  ++services;
  if (ticks_per_service) {
    const uint32_t ticks = memory.Dword(kBda + bda::kTicks) + ticks_per_service;
    memory.SetDword(kBda + bda::kTicks, ticks % bda::kTicksPerDay);
  }
  // Once the script is empty, every service is idle; the one past idle_service_limit throws,
  // ending a test that would poll forever.
  if (script_.empty()) {
    if (++idle_services_ > idle_service_limit) throw ScriptExhausted();
    return;
  }
  InputStep& step = script_.front();
  // Keys, move and buttons are cleared after the first apply, so later services of the hold only
  // repeat the flags. With hold 3 the step is popped at the third service; with hold 0 it is
  // popped unapplied.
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
  if (port == hw::kCgaStatusPort) return static_cast<uint8_t>(reads & hw::kRetraceBit);
  if (port == hw::kMonoStatusPort) return 0;
  if (port == hw::kCmosData) return cmos.Read();
  return 0xFF;
}

void FakeMachine::Out(uint16_t port, uint8_t value) {
  port_writes.emplace_back(port, value);
  if (port == hw::kCmosSelect) cmos.Select(value);
  if (port == hw::kCmosData) cmos.Write(value);
}

// Every critical error is counted and answered Fail, so no prompt ever waits for input.
CriticalAction FakeMachine::DosCriticalPrompt(const CriticalError&) {
  ++critical_prompts;
  return kFail;
}

// Two bytes per cell, character then attribute: with 80 columns, row 2, column 3 lies 2*(80+2) =
// 164 bytes past the page start.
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
