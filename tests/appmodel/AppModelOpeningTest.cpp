#include <gtest/gtest.h>

#include <fstream>

#include "appmodel/AppModel.h"
#include "support/AppModelFixture.h"

namespace vx {
namespace {

using testing::AppModelFixture;

class AppModelOpening : public AppModelFixture {};

TEST_F(AppModelOpening, TheRememberedPlaceIsKeptWithinTheTimeline) {
  AppModel& m = makeModel();
  const std::pair<std::optional<double>, double> cases[] = {
      {std::nullopt, 0}, {4.25, 4.25}, {42, 10}, {-3, 0}};
  // The editor starts a project where the playhead is as the project arrives: the place of that
  // project, never the one before it.
  std::optional<double> playheadOnArrival;
  const auto arrival = m.project.subscribe([&](const auto&) { playheadOnArrival = m.playhead.get(); });
  int n = 0;
  for (const auto& [remembered, expected] : cases) {
    const auto url = makePackage("Place " + std::to_string(n++), root / "Projects");
    if (remembered) ProjectPackage{url}.saveEditorState(EditorState{*remembered});
    m.playhead.set(7.5);
    open(url);
    EXPECT_EQ(playheadOnArrival, expected);
    EXPECT_DOUBLE_EQ(m.playhead.get(), expected);
    EXPECT_EQ(m.route.get(), Route::editor);
    EXPECT_FALSE(m.isDirty.get());
  }
}

TEST_F(AppModelOpening, UnsavedExactlyWhenThePackageLiesInTheUnsavedFolder) {
  AppModel& m = makeModel();
  const std::pair<std::filesystem::path, bool> cases[] = {
      {staging(), true},
      {root / "Projects", false},
      {root / "Unsaved2", false},
      {staging() / "nested", true},
  };
  for (const auto& [folder, unsaved] : cases) {
    std::filesystem::create_directories(folder);
    open(makePackage("Demo", folder));
    EXPECT_EQ(m.isUnsaved.get(), unsaved) << folder;
  }
}

TEST_F(AppModelOpening, ReopeningTheOpenProjectWritesItsChangeFirstAndClearsItsHistory) {
  AppModel& m = modelWithProject("Before");
  rename("Pending");
  ASSERT_EQ(m.undoStack->size(), 1u);
  open(m.package->value().url);
  EXPECT_EQ(probe.count(), 1);
  EXPECT_EQ(m.project->value().name, "Pending");
  EXPECT_TRUE(m.undoStack->empty());
  EXPECT_TRUE(m.redoStack->empty());
  EXPECT_FALSE(m.isDirty.get());
}

TEST_F(AppModelOpening, APackageThatDoesNotLoadLeavesTheOpenProjectAsItWas) {
  AppModel& m = modelWithProject("Kept");
  rename("Kept and changed");
  const UUID selected = UUID::random();
  m.selection.set(EditorSelection::overlay(selected));
  const auto before = m.package->value().url;

  const auto broken = root / "Projects" / "Broken.recproj";
  std::filesystem::create_directories(broken);
  std::ofstream(broken / "project.json") << R"({"timeline": 12})";
  open(broken);
  ASSERT_TRUE(m.errorMessage.get());
  EXPECT_EQ(m.errorMessage.get(), ProjectPackage{broken}.load().error().message());
  EXPECT_TRUE(
      m.errorMessage.get()->starts_with("The project file isn't in the correct format: project.json: "));
  EXPECT_EQ(m.project->value().name, "Kept and changed");
  EXPECT_EQ(m.package->value().url, before);
  EXPECT_EQ(m.selection.get(), EditorSelection::overlay(selected));
  EXPECT_EQ(m.undoStack->size(), 1u);
  EXPECT_EQ(probe.count(), 1) << "the pending change was written before the attempt";

  open(root / "Projects" / "Missing.recproj");
  EXPECT_EQ(m.errorMessage.get(), "Couldn't read the project: project.json: no such file or directory.");
  EXPECT_EQ(m.package->value().url, before);
}

}  // namespace
}  // namespace vx
