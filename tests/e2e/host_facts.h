// What the end-to-end tests read from the host themselves, to check the program's figures.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace okapi::e2e {

// Returns the whole file as text, or nullopt when it cannot be opened.
inline std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A "Key:   1234 kB" line of /proc/meminfo.
inline uint64_t MeminfoK(const std::string& key) {
  // The key must match the whole name before the colon. For "MemTotal:   16384 kB", stoull skips
  // the blanks and stops at " kB", giving 16384. A missing key gives 0.
  std::istringstream lines(ReadFile("/proc/meminfo").value_or(""));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stoull(line.substr(key.size() + 1));
  }
  return 0;
}

inline bool HostHasFpu() {
  std::istringstream lines(ReadFile("/proc/cpuinfo").value_or(""));
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first "flags" or "Features" line decides the answer; any later ones are not read.
    if (line.rfind("flags", 0) == 0 || line.rfind("Features", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      std::string word;
      while (words >> word) {
        if (word == "fpu" || word == "fp" || word == "vfp") return true;
      }
      return false;
    }
  }
  return true;  // no feature line at all: assumed present
}

inline int SerialPorts() {
  int ports = 0;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/tty", error)) {
    const std::string name = entry.path().filename();
    if (name.rfind("ttyS", 0) != 0) continue;
    // A missing type file counts as 0, so only ttyS entries with a nonzero type are counted,
    // capped at 7.
    const std::string type = ReadFile(entry.path() / "type").value_or("0");
    if (std::stoi(type) != 0) ++ports;
  }
  return std::min(ports, 7);
}

inline int ParallelPrinters() {
  int ports = 0;
  // Only lp0, lp1 and lp2 are looked for, so the count is at most 3.
  for (int port = 0; port < 3; ++port) {
    if (std::filesystem::exists("/sys/class/printer/lp" + std::to_string(port))) ++ports;
  }
  return ports;
}

}  // namespace okapi::e2e
