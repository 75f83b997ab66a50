#include "appmodel/PathContainment.h"

#include <gtest/gtest.h>

#include "AppModelFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(PathContainmentTest, ComparesWholeComponentsOfResolvedPaths) {
  const fs::path root = testing::makeTestFolder("containment");
  const fs::path staging = root / "Vexmara" / "Unsaved";
  const fs::path lookAlike = root / "Vexmara" / "Unsaved old";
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
      // A link inside the staging folder counts where it leads.
      {staging / "link.recproj", false},
      {staging.parent_path(), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathContainment::isInside(c.path, staging), c.inside) << c.path;
  EXPECT_FALSE(PathContainment::isInside(staging / "y.recproj", root / "missing"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace vx
