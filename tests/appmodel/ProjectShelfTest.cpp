#include "appmodel/ProjectShelf.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> zipEntries(const fs::path& zip) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : testing::zipContents(zip)) names.push_back(name);
  return names;
}

class ProjectShelfTest : public ::testing::Test {
 protected:
  fs::path makePackage(const fs::path& folder, const std::string& name) {
    const fs::path package = folder / (name + ".recproj");
    fs::create_directories(package / "assets");
    testing::writeText(package / "project.json", "{}");
    testing::writeText(package / "assets" / "recording.mov", "movie");
    return package;
  }

  testing::ScratchHome home{"shelf"};
  void SetUp() override {
    fs::create_directories(staging);
    fs::create_directories(projects);
  }

  fs::path staging = home.staging();
  fs::path projects = home.projects();
};

TEST_F(ProjectShelfTest, KeepMovesIntoTheProjectsFolderUnderAFreeName) {
  makePackage(projects, "My demo");
  makePackage(projects, "My demo 2");
  const fs::path package = makePackage(staging, "Demo at 10.00.00");
  auto kept = ProjectShelf::keep(package, projects, "My demo");
  ASSERT_TRUE(kept) << kept.error().message();
  EXPECT_EQ(*kept, projects / "My demo 3.recproj");
  EXPECT_FALSE(fs::exists(package));
  EXPECT_TRUE(fs::exists(*kept / "assets" / "recording.mov"));

  auto safe = ProjectShelf::keep(makePackage(staging, "b"), projects, "a/b:c");
  ASSERT_TRUE(safe);
  EXPECT_EQ(*safe, projects / "a-b-c.recproj");

  // A projects folder that cannot be written to.
  auto failed = ProjectShelf::keep(makePackage(staging, "c"), home.root() / "missing", "c");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "Couldn't keep the project: no such file or directory.");
  EXPECT_TRUE(fs::exists(staging / "c.recproj"));
}

TEST_F(ProjectShelfTest, RenameMovesWithinTheFolderUnlessTheNameIsTaken) {
  const fs::path package = makePackage(staging, "Old");
  makePackage(staging, "Taken");
  auto taken = ProjectShelf::rename(package, "Taken");
  ASSERT_TRUE(taken);
  EXPECT_FALSE(*taken);
  EXPECT_TRUE(fs::exists(package));
  auto same = ProjectShelf::rename(package, "Old");
  ASSERT_TRUE(same);
  EXPECT_FALSE(*same);
  auto renamed = ProjectShelf::rename(package, "Launch: video");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(*renamed, staging / "Launch- video.recproj");
  EXPECT_TRUE(fs::exists(staging / "Launch- video.recproj" / "project.json"));
}

TEST_F(ProjectShelfTest, DiscardDeletesOnlyPackagesInTheStagingFolder) {
  const fs::path lookAlike = staging.parent_path() / "Unsaved old";
  const fs::path outside = makePackage(lookAlike, "x");
  const fs::path kept = makePackage(projects, "Kept");
  const fs::path unsaved = makePackage(staging, "x");
  fs::create_directory_symlink(kept, staging / "link.recproj");

  EXPECT_FALSE(ProjectShelf::discard(outside, staging));
  EXPECT_FALSE(ProjectShelf::discard(kept, staging));
  EXPECT_FALSE(ProjectShelf::discard(staging / "link.recproj", staging));
  EXPECT_FALSE(ProjectShelf::discard(staging, staging));
  EXPECT_TRUE(fs::exists(outside / "project.json"));
  EXPECT_TRUE(fs::exists(kept / "project.json"));

  EXPECT_TRUE(ProjectShelf::discard(unsaved, staging));
  EXPECT_FALSE(fs::exists(unsaved));
  EXPECT_TRUE(fs::is_directory(staging));
}

TEST_F(ProjectShelfTest, ShareArchivesThePackageFolderWithoutStaleTemporaryFiles) {
  const fs::path package = makePackage(staging, "My demo");
  // What saves that were killed leave behind.
  for (const char* stale : {".project.json.tmp.0123456789abcdef", ".project.previous.json.0123456789abcdef",
                            ".project.json.0123456789abcdef", "project.json.tmp"})
    testing::writeText(package / stale, "stale");
  testing::writeText(package / "project.previous.json", "{}");
  testing::writeText(package / "assets" / ".project.json.tmp.0123456789abcdef", "an asset of that name");

  const fs::path zip = home.root() / "My demo.zip";
  auto shared = ProjectShelf::share(ProjectPackage{package}, zip);
  ASSERT_TRUE(shared) << shared.error().message();
  EXPECT_EQ(zipEntries(zip), (std::vector<std::string>{
                                 "My demo.recproj/",
                                 "My demo.recproj/assets/",
                                 "My demo.recproj/assets/.project.json.tmp.0123456789abcdef",
                                 "My demo.recproj/assets/recording.mov",
                                 "My demo.recproj/project.json",
                                 "My demo.recproj/project.previous.json",
                             }));
  // No temporary file is left beside the archive.
  std::size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(home.root())) entries += entry.path().extension() == ".zip";
  EXPECT_EQ(entries, 1u);

  // A folder, or a place inside the package, is refused.
  fs::create_directories(home.root() / "folder.zip");
  EXPECT_FALSE(ProjectShelf::share(ProjectPackage{package}, home.root() / "folder.zip"));
  EXPECT_TRUE(fs::is_empty(home.root() / "folder.zip"));
  auto inside = ProjectShelf::share(ProjectPackage{package}, package / "assets" / "x.zip");
  ASSERT_FALSE(inside);
  EXPECT_EQ(inside.error().message(), "Couldn't package the project: the destination is inside the project");
  EXPECT_FALSE(fs::exists(package / "assets" / "x.zip"));
}

}  // namespace
}  // namespace vx
