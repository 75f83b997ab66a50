// Where the launcher finds the application's image, and the launcher an image names as its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Model/ProgramFiles.h"

namespace vx::program_files_tests {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFiles, TheImageIsInThePackagesLibraryFolderOrBesideTheLauncherAndLeadsBack) {
  struct Case {
    fs::path launcher;
    std::vector<fs::path> images;
  };
  const std::vector<Case> cases = {
      {"/usr/bin/vexmara", {"/usr/lib/vexmara/vexmara-app", "/usr/bin/vexmara-app"}},
      {"/opt/v/bin/vexmara", {"/opt/v/lib/vexmara/vexmara-app", "/opt/v/bin/vexmara-app"}},
      {"/src/build/default/app/vexmara", {"/src/build/default/app/vexmara-app"}},
      {"/tmp/a folder/vexmara copy", {"/tmp/a folder/vexmara-app"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgramFiles::imageCandidates(c.launcher), c.images) << c.launcher;
  }
  EXPECT_EQ(ProgramFiles::launcher("/usr/lib/vexmara/vexmara-app"), fs::path("/usr/bin/vexmara"));
  EXPECT_EQ(ProgramFiles::launcher("/src/build/default/app/vexmara-app"), fs::path("/src/build/default/app/vexmara"));
  // A program that is not the image is started as itself (a test program, an older single file).
  EXPECT_EQ(ProgramFiles::launcher("/usr/bin/vexmara"), fs::path("/usr/bin/vexmara"));
  EXPECT_EQ(ProgramFiles::launcher("/x/AppLogicTests"), fs::path("/x/AppLogicTests"));
}

TEST(ProgramFiles, ANamedLauncherCountsOnlyForAnImageThatIsThisProgram) {
  // This test program is no image: whatever the variable names, it is its own launcher.
  ::setenv(ProgramFiles::kLauncherVariable, "/elsewhere/vexmara", 1);
  const auto own = ProgramFiles::ownLauncher();
  ::unsetenv(ProgramFiles::kLauncherVariable);
  ASSERT_TRUE(own);
  EXPECT_TRUE(fs::equivalent(*own, "/proc/self/exe"));
}

}  // namespace
}  // namespace vx::program_files_tests
