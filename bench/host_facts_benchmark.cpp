// Gathering all of the host's facts once, as the three reports ask for them: memory, processor,
// firmware date, diskette drives, parallel and serial ports with printer status, and the kind of
// drive C:. The goal is below 5 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/host/drive_folder.h"
#include "platform/host/host_facts_reader.h"

namespace okapi::platform::host {
namespace {

void BM_GatherHostFacts(benchmark::State& state) {
  const auto source = MakeLinuxFactSource();
  const std::string folder = WorkingDirectory();
  HostFacts facts;
  for (auto _ : state) {
    facts = GatherHostFacts(source, folder);
    benchmark::DoNotOptimize(facts);
  }
  state.counters["parallel"] = facts.parallel_ports;
  state.counters["serial"] = facts.serial_ports;
  state.counters["diskettes"] = (facts.diskette_types[0] != 0) + (facts.diskette_types[1] != 0);
}
BENCHMARK(BM_GatherHostFacts)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace okapi::platform::host

BENCHMARK_MAIN();
