// A fresh folder that the program runs in as its drive C:, optionally on a small file system of
// its own (a tmpfs, which needs root), removed afterwards; and the options that start the program
// there.
#pragma once
#include <stdlib.h>
#include <sys/mount.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/okapi_session.h"

namespace okapi::e2e {

class DriveFolder {
 public:
  // `tmpfs_options` given: a tmpfs with these mount options is mounted on the folder, if it can
  // be (see `mounted`).
  explicit DriveFolder(const char* tmpfs_options = nullptr) {
    std::string pattern = (std::filesystem::temp_directory_path() / "okapi-e2e-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    if (tmpfs_options) {
      mounted_ = mount("okapi-e2e", path_.c_str(), "tmpfs", 0, tmpfs_options) == 0;
    }
  }
  ~DriveFolder() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  DriveFolder(const DriveFolder&) = delete;
  DriveFolder& operator=(const DriveFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  bool mounted() const { return mounted_; }
  void Put(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }
  std::optional<std::string> Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Writes a filler file until the file system is full.
  void Fill() const {
    std::ofstream filler(path_ / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           filler.flush()) {
    }
  }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
};

// Okapi started in `folder` with only the environment given (and TERM).
inline PtyOptions InFolder(const DriveFolder& folder, std::vector<std::string> environment = {}) {
  PtyOptions options = OkapiOptions();
  options.argv = {"/usr/bin/env", "-i", "-C", folder.path().string(), "TERM=" + options.term};
  for (std::string& variable : environment) options.argv.push_back(std::move(variable));
  options.argv.push_back(OKAPI_BINARY);
  return options;
}

}  // namespace okapi::e2e
