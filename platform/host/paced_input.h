// Terminal input on its way to the program: the input decoder turns the bytes the terminal sends
// into events, and the input pacer hands them to the BIOS keyboard buffer, the keyboard flags
// byte and the mouse driver at a pace a polling program can follow. Both are wired to the
// machine's keyboard BIOS and mouse driver here, once: the host machine reads the terminal
// through this, and so does the test machine that feeds scripted terminal reads to real program
// loops.
//
// The machine calls Take with what it read (or with nothing, as time passes) and Apply on each
// service; a BIOS wait only takes input in, and the program's next poll passes it on, at the
// point of its loop where a program polling all the while would have seen it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host/input_decoder.h"
#include "platform/host/input_pacer.h"
#include "platform/machine.h"

namespace okapi::platform::host {

class PacedInput {
 public:
  // Hooks the machine's keyboard BIOS and mouse driver: each call tells the pacer what the
  // program did and services the machine.
  explicit PacedInput(Machine& machine);
  PacedInput(const PacedInput&) = delete;
  PacedInput& operator=(const PacedInput&) = delete;

  // The terminal's keys and protocols are set here.
  InputDecoder& decoder() { return decoder_; }

  // Whether the terminal is to be read now: not while enough input waits for the program, unless
  // a sequence whose rest is due soon has to be read on so that waiting does not cut it up.
  bool ReadsTerminal(uint64_t now_ms) const;
  // Decodes what the terminal sent (empty: nothing came, only time passed) and queues the
  // program's input for the pacer. Returns every event decoded, the terminal's answers too.
  const std::vector<InputEvent>& Take(std::string_view bytes, uint64_t now_ms);
  // Passes on what the program may see now. True when anything changed for the program.
  bool Apply() { return pacer_.Apply(); }

  // The machine's OnInputRead: the program is about to read this byte of the BIOS data area.
  void OnInputRead(uint32_t linear);
  // Input waits for the program: in the pacer's queue, or in the BIOS keyboard buffer.
  bool ForProgram() { return pacer_.Pending() || machine_.keyboard.Count() > 0; }
  // Enough is waiting: the terminal is not read until the program has taken some of it.
  bool Full() const { return pacer_.Full(); }
  // How long the bytes held back for the rest of a sequence may still wait: a wait for input
  // lasts no longer (UINT64_MAX: none are held back that time resolves).
  uint64_t MsUntilResolved(uint64_t now_ms) const { return decoder_.MsUntilResolved(now_ms); }

 private:
  Machine& machine_;
  InputDecoder decoder_;
  InputPacer pacer_;
  std::vector<InputEvent> events_;
};

}  // namespace okapi::platform::host
