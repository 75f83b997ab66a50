#include "appmodel/AppFolders.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(AppFoldersTest, StagingLivesBesideTheRecordingsAndProjectsInTheVideosFolder) {
  testing::ScratchHome home("app-folders");
  EXPECT_EQ(AppFolders::stagingDirectory(), home.staging());
  EXPECT_TRUE(fs::is_directory(home.staging()));
  EXPECT_EQ(fs::status(home.staging()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(AppFolders::projectsDirectory(), home.projects());
  EXPECT_TRUE(fs::is_directory(home.projects()));

  // Without a videos entry the folder is "Videos" in the home folder.
  fs::remove(home.root() / "config" / "user-dirs.dirs");
  EXPECT_EQ(AppFolders::projectsDirectory(), home.root() / "home" / "Videos" / "Vexmara");
}

TEST(AppFoldersTest, InsideComparesWholeComponentsOfResolvedPaths) {
  testing::ScratchHome home("app-folders-inside");
  const fs::path staging = AppFolders::stagingDirectory();
  const fs::path lookAlike = staging.parent_path() / "Unsaved old";
  fs::create_directories(lookAlike / "x.recproj");
  fs::create_directories(staging / "y.recproj");
  fs::create_directory_symlink(lookAlike / "x.recproj", staging / "link.recproj");

  struct Case {
    fs::path path;
    bool inside;
  };
  const Case cases[] = {
      {staging / "y.recproj", true},
      {staging / "y.recproj/", true},
      {staging / "not-yet-made.recproj", true},
      {staging, true},
      {lookAlike / "x.recproj", false},
      {staging / ".." / "Unsaved old" / "x.recproj", false},
      // A link inside the staging folder resolves to where it points.
      {staging / "link.recproj", false},
      {staging.parent_path(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(AppFolders::isInside(c.path, staging), c.inside) << c.path;
  EXPECT_FALSE(AppFolders::isInside(staging / "y.recproj", home.root() / "missing"));
}

}  // namespace
}  // namespace vx
