#include "appmodel/FileViewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "AppModelFixtures.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(FileViewerTest, WithoutAFileManagerOnTheBusTheFolderIsOpened) {
  const fs::path root = testing::makeTestFolder("file-viewer");
  // No session bus to ask, and an xdg-open that notes what it was given.
  const testing::ScopedEnvironmentVariable bus("DBUS_SESSION_BUS_ADDRESS",
                                               "unix:path=" + (root / "no-bus").string());
  const fs::path bin = root / "bin";
  fs::create_directories(bin);
  testing::writeText(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + (root / "opened").string() +
                                           ".part\"\n" + "mv \"" + (root / "opened").string() + ".part\" \"" +
                                           (root / "opened").string() + "\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const fs::path file = root / "My demo.zip";
  testing::writeText(file, "zip");

  EXPECT_TRUE(FileViewer::reveal(file, "relative/bin:" + bin.string()));
  for (int i = 0; i < 600 && !fs::exists(root / "opened"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::runCommand("cat " + testing::quoted(root / "opened")), root.string());

  // Neither a file manager nor xdg-open.
  EXPECT_FALSE(FileViewer::reveal(file, (root / "empty").string()));

  // An xdg-open that finds nothing to open the folder with fails, as the real one does (status 3
  // or 4), and the failure is told; one that keeps running has opened something.
  const fs::path failing = root / "failing";
  fs::create_directories(failing);
  testing::writeText(failing / "xdg-open", "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n");
  fs::permissions(failing / "xdg-open", fs::perms::owner_all);
  EXPECT_FALSE(FileViewer::reveal(file, failing.string()));
  EXPECT_FALSE(FileViewer::openFolder(root, failing.string()));
  EXPECT_TRUE(FileViewer::openFolder(root, bin.string()));
  fs::remove_all(root);
}

}  // namespace
}  // namespace vx
