/*
 * Turns the texts of Linux /proc and /sys files into host facts with small string_view helpers.
 * ForEachLine walks the lines and lets a caller stop early, Words splits on blanks, and Trim and
 * ParseNumber check a single value as a whole. Where the text does not hold its fact, a reader
 * answers nothing, false or zero, and its caller chooses the fallback. Mountinfo lines become
 * MountEntry records, and MountOf picks the entry whose mount point covers a path, so the kind of
 * file system behind a folder can be judged.
 */
#include "platform/host/host_fact_parsers.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace okapi::platform::host {

namespace {

constexpr std::string_view kBlanks = " \t\r\n";

// Empty for a text of blanks only; otherwise the view runs from the first to the last non-blank,
// so "\t5 kB\n" gives "5 kB".
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Calls `line` for each line of the text until it returns false.
template <typename Line>
void ForEachLine(std::string_view text, Line line) {
  // A last line without a newline is still passed on, and a trailing newline ends the loop with no
  // empty last line: "a\nb\n" gives "a" and then "b".
  while (!text.empty()) {
    const size_t end = text.find('\n');
    if (!line(text.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  while (true) {
    const size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return words;
    text.remove_prefix(start);
    // find_first_of gives npos for the last word, and min turns that into the rest of the text.
    const size_t end = std::min(text.find_first_of(kBlanks), text.size());
    words.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: from_chars takes no leading blank or '+', and "12kB" fails
  // here because characters are left over.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Undoes the octal escapes (\040 for a blank) that mountinfo puts in paths.
std::string Unescape(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash needs three more characters after it to count as an escape, and all three must
    // be octal digits; otherwise it is copied as it stands. "\040" gives 0*64 + 4*8 + 0 = 32, a
    // blank.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string_view digits = field.substr(i + 1, 3);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool OnPath(std::string_view mount_point, std::string_view path) {
  // The root covers every absolute path.
  if (mount_point == "/") return !path.empty() && path.front() == '/';
  // Whole components only: "/mnt" covers "/mnt" and "/mnt/a" but not "/mnt2", because the
  // character after the prefix must be '/' or the end.
  if (path.substr(0, mount_point.size()) != mount_point) return false;
  return path.size() == mount_point.size() || path[mount_point.size()] == '/';
}

}  // namespace

std::optional<uint64_t> MeminfoKilobytes(std::string_view meminfo, std::string_view key) {
  std::optional<uint64_t> result;
  ForEachLine(meminfo, [&](std::string_view line) {
    const size_t colon = line.find(':');
    // The name before the colon must equal the key exactly, without trimming; every other line
    // moves on to the next.
    if (colon == std::string_view::npos || line.substr(0, colon) != key) return true;
    const auto words = Words(line.substr(colon + 1));
    // The first line with the key ends the search either way. A unit other than kB, or a value
    // that is not a number, leaves no result. "MemTotal:  16318460 kB" gives 16318460.
    if (!words.empty() && (words.size() == 1 || words[1] == "kB")) {
      result = ParseNumber<uint64_t>(words[0]);
    }
    return false;
  });
  return result;
}

std::optional<bool> CpuinfoHasFpu(std::string_view cpuinfo) {
  std::optional<bool> result;
  ForEachLine(cpuinfo, [&](std::string_view line) {
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    // The key is trimmed because cpuinfo pads it with tabs ("flags\t\t: ..."). Only the first
    // flags or Features line is read, so the answer is the one for the first processor listed.
    const std::string_view key = Trim(line.substr(0, colon));
    if (key != "flags" && key != "Features") return true;
    const auto words = Words(line.substr(colon + 1));
    result = std::any_of(words.begin(), words.end(), [](std::string_view word) {
      return word == "fpu" || word == "fp" || word == "vfp";
    });
    return false;
  });
  return result;
}

std::optional<std::string> RomDateFromDmi(std::string_view bios_date) {
  const std::string_view date = Trim(bios_date);
  // Shape is checked first: ten characters, slashes at 2 and 5, digits everywhere else. So
  // "3/14/2019" fails.
  if (date.size() != 10 || date[2] != '/' || date[5] != '/') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9}) {
    if (date[i] < '0' || date[i] > '9') return std::nullopt;
  }
  const auto month = ParseNumber<int>(date.substr(0, 2));
  const auto day = ParseNumber<int>(date.substr(3, 2));
  const auto year = ParseNumber<int>(date.substr(6, 4));
  // Only the ranges are checked, month 1 to 12 and day 1 to 31; the year only has to parse.
  if (!month || !day || !year || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    return std::nullopt;
  }
  // The year keeps its last two digits: "03/14/2019" gives "03/14/19".
  return std::string(date.substr(0, 6)) + std::string(date.substr(8, 2));
}

std::optional<int> SerialPortsFromProcSerial(std::string_view serial) {
  // Without the serinfo header the text is not read as this format, and the caller may look
  // elsewhere. With the header, zero ports is a real answer.
  if (serial.find("serinfo") == std::string_view::npos) return std::nullopt;
  int ports = 0;
  ForEachLine(serial, [&](std::string_view line) {
    const size_t uart = line.find(" uart:");
    // The six characters of " uart:" are skipped and the next seven compared. So "0: uart:16550A
    // port:..." counts and "1: uart:unknown port:..." does not.
    if (uart != std::string_view::npos && line.substr(uart + 6, 7) != "unknown") ++ports;
    return true;
  });
  return ports;
}

bool SerialTypeIsPort(std::string_view type) {
  // Any non-zero number counts as a port; a text that is not a number counts as none.
  const auto value = ParseNumber<int>(Trim(type));
  return value && *value != 0;
}

bool RemovableFlag(std::string_view removable) {
  return Trim(removable) == "1";
}

uint8_t BiosPrinterStatus(uint8_t status_register) {
  constexpr uint8_t kStatusLines = 0xF8;
  constexpr uint8_t kInvertedLines = 0x48;  // acknowledge and error are active low
  // Example: register 0xDF keeps 0xD8 after the mask, then becomes 0x90 once bits 6 and 3 are
  // flipped.
  return static_cast<uint8_t>((status_register & kStatusLines) ^ kInvertedLines);
}

uint8_t DisketteType(std::optional<int> cmos_type) {
  constexpr int kLargestType = 6;
  // Types outside 1 to 6, or no type read, give 0.
  if (cmos_type && *cmos_type >= 1 && *cmos_type <= kLargestType) {
    return static_cast<uint8_t>(*cmos_type);
  }
  return 0;
}

std::vector<MountEntry> ParseMountinfo(std::string_view mountinfo) {
  std::vector<MountEntry> mounts;
  ForEachLine(mountinfo, [&](std::string_view line) {
    const auto words = Words(line);
    // Fields are split on blanks, which mountinfo escapes inside paths, so word 4 holds the whole
    // mount point. A line needs at least six words before the "-" and a type after it. The type is
    // the word just past the separator, and major:minor is word 2.
    const auto separator = std::find(words.begin(), words.end(), "-");
    // id, parent, major:minor, root, mount point, options ... "-" type source options
    if (words.size() < 5 || separator == words.end() || words.end() - separator < 2 ||
        separator - words.begin() < 6) {
      return true;
    }
    mounts.push_back({Unescape(words[4]), std::string(separator[1]), std::string(words[2])});
    return true;
  });
  return mounts;
}

std::optional<MountEntry> MountOf(const std::vector<MountEntry>& mounts, std::string_view path) {
  const MountEntry* best = nullptr;
  for (const MountEntry& mount : mounts) {
    if (!OnPath(mount.mount_point, path)) continue;
    // The >= lets a later entry of the same length win, so a mount stacked over another at the
    // same point is the one chosen.
    if (!best || mount.mount_point.size() >= best->mount_point.size()) best = &mount;
  }
  if (!best) return std::nullopt;
  return *best;
}

bool IsNetworkFileSystem(std::string_view fs_type) {
  static constexpr std::array<std::string_view, 12> kNetwork = {
      "nfs", "nfs4", "cifs", "smb3",      "smbfs", "ncpfs",
      "afs", "coda", "ceph", "glusterfs", "9p",    "davfs"};
  static constexpr std::array<std::string_view, 8> kFuseNetwork = {
      "sshfs", "s3fs", "rclone", "glusterfs", "curlftpfs", "davfs2", "smbnetfs", "gcsfuse"};
  // An exact name from the kernel list counts. glusterfs also sits in the FUSE list, so
  // "fuse.glusterfs" matches there.
  if (std::find(kNetwork.begin(), kNetwork.end(), fs_type) != kNetwork.end()) return true;
  // Only the fuse. and fuseblk. prefixes lead to the FUSE list, which is checked against the name
  // after the prefix. The first prefix that matches decides: "fuse.sshfs" is a network file
  // system, "fuse.ntfs" is not.
  for (std::string_view prefix : {std::string_view("fuse."), std::string_view("fuseblk.")}) {
    if (fs_type.substr(0, prefix.size()) != prefix) continue;
    const std::string_view name = fs_type.substr(prefix.size());
    return std::find(kFuseNetwork.begin(), kFuseNetwork.end(), name) != kFuseNetwork.end();
  }
  return false;
}

}  // namespace okapi::platform::host
