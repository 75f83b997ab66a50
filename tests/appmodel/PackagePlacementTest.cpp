#include "appmodel/PackagePlacement.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"
#include "appmodel/PackageName.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(PackagePlacementTest, NamesAreFileSafeAndNumberedFromTwo) {
  EXPECT_EQ(PackageName::fileSafe("a/b:c"), "a-b-c");
  EXPECT_EQ(PackageName::fileSafe("Demo 2026-01-02 at 09.26.53"), "Demo 2026-01-02 at 09.26.53");
  // Never a hidden package, nor a name read backwards.
  EXPECT_EQ(PackageName::fileSafe("../x"), "-x");
  EXPECT_EQ(PackageName::fileSafe("Demo\u202Evom"), "Demovom");
  EXPECT_EQ(PackageName::candidate("My demo", 1), "My demo.recproj");
  EXPECT_EQ(PackageName::candidate("My demo", 3), "My demo 3.recproj");
}

TEST(PackagePlacementTest, NewFoldersOfOneNameNeverCoincide) {
  const fs::path folder = testing::makeTestFolder("placement-new");
  std::vector<fs::path> made;
  for (int i = 0; i < 3; ++i) {
    auto created = PackagePlacement::createNew(folder, "Demo at 10.00.00");
    ASSERT_TRUE(created) << created.error().message();
    made.push_back(*created);
  }
  EXPECT_EQ(made[0], folder / "Demo at 10.00.00.recproj");
  EXPECT_EQ(made[1], folder / "Demo at 10.00.00 2.recproj");
  EXPECT_EQ(made[2], folder / "Demo at 10.00.00 3.recproj");
  // A file of the name counts as taken as well.
  testing::writeText(folder / "a-b.recproj", "x");
  EXPECT_EQ(PackagePlacement::createNew(folder, "a/b").value_or(""), folder / "a-b 2.recproj");
  fs::remove_all(folder);
}

class PackageMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(source / "assets");
    testing::writeText(source / "project.json", "{}");
    testing::writeText(source / "assets" / "recording.mov", std::string(300000, 'm'));
    fs::create_symlink("recording.mov", source / "assets" / "link.mov");
    fs::permissions(source / "project.json", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(home.projects());
  }

  void expectMovedWhole(const fs::path& to) {
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(fs::file_size(to / "assets" / "recording.mov"), 300000u);
    EXPECT_EQ(fs::read_symlink(to / "assets" / "link.mov"), "recording.mov");
    EXPECT_EQ(fs::status(to / "project.json").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
  }

  testing::ScratchHome home{"placement-move"};
  fs::path source = home.staging() / "My demo.recproj";
};

TEST_F(PackageMoveTest, MovesAcrossFileSystemsUnderTheFirstFreeName) {
  if (!home.videosOnAnotherFileSystem()) GTEST_LOG_(INFO) << "/dev/shm is no other file system here";
  fs::create_directories(home.projects() / "My demo.recproj");
  testing::writeText(home.projects() / "My demo.recproj" / "project.json", "theirs");
  fs::create_directories(home.projects() / "My demo 2.recproj");

  auto moved = PackagePlacement::moveInto(source, home.projects(), "My demo");
  ASSERT_TRUE(moved) << moved.error().message();
  EXPECT_EQ(*moved, home.projects() / "My demo 3.recproj");
  expectMovedWhole(*moved);
  // Nothing was replaced, and no hidden copy is left behind.
  EXPECT_EQ(
      testing::runCommand("cat " + testing::quoted(home.projects() / "My demo.recproj" / "project.json")),
      "theirs");
  EXPECT_TRUE(fs::is_empty(home.projects() / "My demo 2.recproj"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(home.projects())) ++entries;
  EXPECT_EQ(entries, 3u);
}

TEST_F(PackageMoveTest, AnExactMoveNeverReplaces) {
  const fs::path taken = home.staging() / "Other.recproj";
  fs::create_directories(taken);
  testing::writeText(taken / "keep.txt", "keep");
  auto refused = PackagePlacement::move(source, taken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), std::errc::file_exists);
  EXPECT_TRUE(fs::exists(source / "project.json"));
  EXPECT_TRUE(fs::exists(taken / "keep.txt"));

  // Across file systems too: the copy goes, the source stays.
  const fs::path far = home.projects() / "Far.recproj";
  fs::create_directories(far);
  EXPECT_FALSE(PackagePlacement::move(source, far));
  EXPECT_TRUE(fs::exists(source / "project.json"));
  EXPECT_TRUE(fs::is_empty(far));

  const fs::path free = home.projects() / "Free.recproj";
  ASSERT_TRUE(PackagePlacement::move(source, free));
  expectMovedWhole(free);
}

}  // namespace
}  // namespace vx
