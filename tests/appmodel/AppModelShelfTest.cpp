// Keeping, discarding, renaming and sharing through the model.
#include <gtest/gtest.h>

#include "RecordingRoadFixture.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class AppModelShelfTest : public testing::RecordingRoadTest {
 protected:
  // A fresh recording, open as an unsaved project named `name`.
  void recordProject(const std::string& name) {
    makeModel();
    record(1);
    stop();
    ASSERT_TRUE(model->document().project.get());
    bool renamed = false;
    model->projectFiles().rename(name, [&] { renamed = true; });
    ASSERT_TRUE(runUntil([&] { return renamed; }));
  }

  bool keep() {
    std::optional<bool> kept;
    model->projectFiles().keepProject([&](bool k) { kept = k; });
    EXPECT_TRUE(runUntil([&] { return kept.has_value(); }));
    return kept.value_or(false);
  }
};

TEST_F(AppModelShelfTest, KeepMovesAcrossFileSystemsToAFreeNumberedName) {
  recordProject("My demo");
  EXPECT_EQ(model->document().package->value().url, home.staging() / "My demo.recproj");
  for (const char* taken : {"My demo.recproj", "My demo 2.recproj"})
    fs::create_directories(home.projects() / taken);
  // An edit not yet written goes with the keep.
  model->document().edit("Rename", [](DemoProject& p) { p.cursor.size = 2.5; });
  ASSERT_TRUE(keep());
  EXPECT_EQ(model->document().package->value().url, home.projects() / "My demo 3.recproj");
  EXPECT_FALSE(model->document().isUnsaved.get());
  EXPECT_FALSE(fs::exists(home.staging() / "My demo.recproj"));
  EXPECT_TRUE(fs::is_empty(home.projects() / "My demo.recproj"));
  auto stored = model->document().package->value().load();
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_EQ(stored->name, "My demo");
  EXPECT_DOUBLE_EQ(stored->cursor.size, 2.5);
  EXPECT_TRUE(fs::exists(model->document().package->value().assetURL("recording.mov")));
  // Keeping a kept project moves nothing.
  EXPECT_TRUE(keep());
  EXPECT_EQ(model->document().package->value().url, home.projects() / "My demo 3.recproj");

  // Discarding a kept project only closes it.
  model->projectFiles().discardProject();
  saver.waitUntilIdle();
  EXPECT_FALSE(model->document().project.get());
  EXPECT_TRUE(fs::exists(home.projects() / "My demo 3.recproj" / "project.json"));
}

TEST_F(AppModelShelfTest, AnEditSavedWhileTheKeepMovesReachesTheKeptPackageAlone) {
  recordProject("My demo");
  const fs::path unsaved = model->document().package->value().url;
  // The keep's own save is held, and behind it the saver is kept busy, so that the move waits.
  setHoldWrites(true);
  std::optional<bool> kept;
  model->projectFiles().keepProject([&](bool k) { kept = k; });
  ASSERT_TRUE(waitUntilWriting());
  std::mutex busyMutex;
  std::condition_variable busyChanged;
  bool busy = true;
  saver.async([&] {
    std::unique_lock lock(busyMutex);
    busyChanged.wait(lock, [&] { return !busy; });
  });
  setHoldWrites(false);
  // The save's completion hands the move to the saver, behind the busy task.
  for (int i = 0; i < 6000 && mainQueue.pendingCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  mainQueue.runPending();
  ASSERT_FALSE(kept);
  // An edit saved now still names the old place, and is written after the move.
  model->document().edit("Change", [](DemoProject& p) { p.cursor.size = 2.75; });
  model->projectFiles().save();
  {
    std::lock_guard lock(busyMutex);
    busy = false;
  }
  busyChanged.notify_all();
  ASSERT_TRUE(runUntil([&] { return kept.has_value(); }));
  ASSERT_TRUE(*kept);
  saver.waitUntilIdle();
  mainQueue.runPending();
  saver.waitUntilIdle();
  mainQueue.runPending();

  EXPECT_FALSE(fs::exists(unsaved));
  EXPECT_EQ(model->document().package->value().url, home.projects() / "My demo.recproj");
  auto stored = model->document().package->value().load();
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_DOUBLE_EQ(stored->cursor.size, 2.75);
  EXPECT_FALSE(model->document().isDirty.get());
}

TEST_F(AppModelShelfTest, RenameTrimsTheNameAndMovesThePackageUnlessTheNameIsTaken) {
  recordProject("First");
  const auto rename = [&](const std::string& name) {
    bool renamed = false;
    model->projectFiles().rename(name, [&] { renamed = true; });
    EXPECT_TRUE(runUntil([&] { return renamed; }));
  };
  const std::size_t undoSteps = model->document().undoStack->size();
  rename("  \n ");
  EXPECT_EQ(model->document().project->value().name, "First");
  rename(" Launch video\n");
  EXPECT_EQ(model->document().project->value().name, "Launch video");
  EXPECT_EQ(model->document().package->value().url, home.staging() / "Launch video.recproj");
  EXPECT_EQ(model->document().undoStack->size(), undoSteps);
  EXPECT_TRUE(model->document().isUnsaved.get());

  // The name of another package in the folder: the project is renamed, its folder stays.
  fs::create_directories(home.staging() / "Taken.recproj");
  rename("Taken");
  EXPECT_EQ(model->document().project->value().name, "Taken");
  EXPECT_EQ(model->document().package->value().url, home.staging() / "Launch video.recproj");
  EXPECT_FALSE(model->messages().errorMessage.get());
  auto stored = model->document().package->value().load();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->name, "Taken");
  EXPECT_FALSE(model->document().isDirty.get());
  EXPECT_TRUE(fs::is_empty(home.staging() / "Taken.recproj"));
}

TEST_F(AppModelShelfTest, DiscardDeletesAnUnsavedRecordingAfterItsPendingSaveButNeverALookAlike) {
  recordProject("Take");
  const fs::path unsaved = model->document().package->value().url;
  // An autosave is pending; the discard must not let it write a half package afterwards.
  model->document().edit("Change", [](DemoProject& p) { p.cursor.size = 2; });
  model->projectFiles().discardProject();
  clock.advanceSeconds(1);
  mainQueue.runPending();
  saver.waitUntilIdle();
  mainQueue.runPending();
  EXPECT_FALSE(fs::exists(unsaved));
  EXPECT_FALSE(model->document().project.get());
  EXPECT_FALSE(model->document().isUnsaved.get());

  // A save that is writing when the discard comes: the package is deleted after it, not
  // recreated by it.
  recordProject("Second take");
  const fs::path second = model->document().package->value().url;
  model->document().edit("Change", [](DemoProject& p) { p.cursor.size = 3; });
  setHoldWrites(true);
  model->projectFiles().save();
  ASSERT_TRUE(waitUntilWriting());
  model->projectFiles().discardProject();
  setHoldWrites(false);
  saver.waitUntilIdle();
  mainQueue.runPending();
  EXPECT_FALSE(fs::exists(second));

  // A package in "Unsaved old" beside the staging folder, opened through a link inside the
  // staging folder: it opens as unsaved, and discarding it leaves the look-alike's files alone.
  const fs::path lookAlike = home.staging().parent_path() / "Unsaved old" / "x.recproj";
  fs::create_directories(lookAlike / "assets");
  ASSERT_TRUE(ProjectPackage{lookAlike}.save(DemoProject{}));
  fs::create_directory_symlink(lookAlike, home.staging() / "link.recproj");
  for (const fs::path& opening : {home.staging() / "link.recproj", lookAlike}) {
    bool opened = false;
    model->projectFiles().openProject(opening, [&] { opened = true; });
    ASSERT_TRUE(runUntil([&] { return opened; }));
    ASSERT_TRUE(model->document().project.get()) << opening;
    model->projectFiles().discardProject();
    saver.waitUntilIdle();
    EXPECT_TRUE(fs::exists(lookAlike / "project.json")) << opening;
  }
}

TEST_F(AppModelShelfTest, ShareWritesTheLatestDocumentIntoAZipOfThePackageFolder) {
  recordProject("My demo");
  model->document().edit("Change", [](DemoProject& p) { p.cursor.size = 2; });
  const fs::path zip = home.root() / "shared.zip";
  bool shared = false;
  model->projectFiles().shareProject(zip, [&] { shared = true; });
  ASSERT_TRUE(runUntil([&] { return shared; }));
  EXPECT_FALSE(model->messages().errorMessage.get()) << *model->messages().errorMessage.get();
  EXPECT_EQ(revealed, std::vector<fs::path>{zip});

  // The archive is the package folder with the change written.
  const auto entries = testing::zipContents(zip);
  ASSERT_TRUE(entries.contains("My demo.recproj/project.json"));
  auto stored = ProjectPackage::decode(entries.at("My demo.recproj/project.json"));
  ASSERT_TRUE(stored) << stored.error().message();
  EXPECT_DOUBLE_EQ(stored->cursor.size, 2);
  EXPECT_TRUE(entries.contains("My demo.recproj/assets/recording.mov"));
  for (const auto& [name, contents] : entries) EXPECT_EQ(name.rfind("My demo.recproj/", 0), 0u) << name;

  // Into the package itself, or onto a folder: refused, with the archiver's words.
  shared = false;
  model->projectFiles().shareProject(model->document().package->value().url / "x.zip",
                                     [&] { shared = true; });
  ASSERT_TRUE(runUntil([&] { return shared; }));
  EXPECT_EQ(model->messages().errorMessage.get(),
            "Couldn't package the project: the destination is inside the project");
  EXPECT_EQ(revealed.size(), 1u);
}

}  // namespace
}  // namespace vx
