// The table of files removed when the process ends.
#include "platform/host/exit_removal.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace okapi::platform::host {
namespace {

namespace fs = std::filesystem;

class ExitRemovalTest : public testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX suffix in place, so each test works in its own fresh folder.
  ExitRemovalTest() {
    std::string pattern = (fs::temp_directory_path() / "okapi-exit-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
  }
  // RemoveExitFiles runs before the folder goes, so the table is emptied and no entry carries into
  // the next test.
  ~ExitRemovalTest() override {
    RemoveExitFiles();
    fs::remove_all(folder_);
  }
  // Returns the full path, the form that AddExitRemoval takes.
  std::string Make(const std::string& name) {
    const fs::path path = folder_ / name;
    std::ofstream(path) << "listing";
    return path.string();
  }
  fs::path folder_;
};

TEST_F(ExitRemovalTest, RemovesWhatIsMarkedAndNothingElse) {
  const std::string listing = Make("COMSPEC.DOC");
  const std::string kept = Make("KEPT.DOC");
  const std::string unmarked = Make("AUTOEXEC.BAT");
  EXPECT_TRUE(AddExitRemoval(listing));
  EXPECT_TRUE(AddExitRemoval(kept));
  // An entry dropped before removal leaves its file on disk.
  DropExitRemoval(kept);
  RemoveExitFiles();
  EXPECT_FALSE(fs::exists(listing));
  EXPECT_TRUE(fs::exists(kept));
  EXPECT_TRUE(fs::exists(unmarked));
  // The table is empty again: a file made later under the same name stays.
  Make("COMSPEC.DOC");
  // The first call emptied the table, so this call finds nothing to remove.
  RemoveExitFiles();
  EXPECT_TRUE(fs::exists(listing));
}

TEST_F(ExitRemovalTest, RefusesWhatDoesNotFit) {
  for (size_t i = 0; i < kExitRemovalSlots; ++i) {
    EXPECT_TRUE(AddExitRemoval(Make("F" + std::to_string(i))));
  }
  // Once all kExitRemovalSlots entries are taken, a new path is refused and its file is left
  // alone.
  EXPECT_FALSE(AddExitRemoval(Make("ONE.MORE")));
  RemoveExitFiles();
  EXPECT_TRUE(fs::exists(folder_ / "ONE.MORE"));
  EXPECT_FALSE(fs::exists(folder_ / "F0"));
  // A path of exactly kExitRemovalPathBytes characters is refused, as is an empty one.
  EXPECT_FALSE(AddExitRemoval(std::string(kExitRemovalPathBytes, 'x')));
  EXPECT_FALSE(AddExitRemoval(""));
}

}  // namespace
}  // namespace okapi::platform::host
