// The editor frame's smaller rules as tables: the keys, the toolbar's looks and texts, the save
// badge, the ready sheet's lines and the project icon's geometry.

#include <gtest/gtest.h>

#include "app/Editor/EditorChromeState.h"
#include "app/Editor/EditorKeys.h"
#include "app/Editor/ProjectIconGeometry.h"
#include "core/Director/DirectorReport.h"
#include "core/Project/DemoProject.h"

namespace vx::editor_chrome_tests {

using namespace EditorKeys;

TEST(EditorKeyRules, WhatEachKeyDoes) {
  const Context editor{.editorWindowActive = true};
  const Context typing{.editorWindowActive = true, .editingText = true};
  const Context sheet{.editorWindowActive = true, .sheetOpen = true};
  const Context elsewhere{.editorWindowActive = false};
  const Context onSlider{.editorWindowActive = true, .focusTakesArrows = true};
  struct Case {
    Press press;
    Context context;
    std::optional<int> fps;
    Decision decision;
  };
  const Case cases[] = {
      {{Key::deleteBackward}, editor, 60, {Action::deleteSelected, 0}},
      {{Key::deleteForward, true}, editor, 60, {Action::deleteSelected, 0}},
      {{Key::left}, editor, 60, {Action::step, -1}},
      {{Key::right}, editor, 60, {Action::step, 1}},
      {{Key::right, true}, editor, 60, {Action::step, 60}},
      {{Key::left, true}, editor, 30, {Action::step, -30}},
      {{Key::right, true}, editor, std::nullopt, {Action::step, 30}},
      {{Key::right, false, false, true}, editor, 60, {}},                  // Alt–Right
      {{Key::deleteBackward, false, false, false, true}, editor, 60, {}},  // Meta–Delete
      {{Key::left, false, true}, editor, 60, {}},                          // Ctrl–Left
      {{Key::escape}, editor, 60, {}},
      {{Key::deleteBackward}, typing, 60, {}},
      {{Key::left}, typing, 60, {}},
      {{Key::escape}, typing, 60, {Action::endEditing, 0}},
      {{Key::deleteBackward}, sheet, 60, {}},
      {{Key::right}, sheet, 60, {}},
      {{Key::deleteBackward}, elsewhere, 60, {}},
      {{Key::escape, false}, Context{.editorWindowActive = false, .editingText = true}, 60, {}},
      {{Key::other}, editor, 60, {}},
      // A slider that Tab reached keeps the arrows; Delete still removes the selected item.
      {{Key::left}, onSlider, 60, {}},
      {{Key::right, true}, onSlider, 60, {}},
      {{Key::deleteBackward}, onSlider, 60, {Action::deleteSelected, 0}},
  };
  int i = 0;
  for (const Case& c : cases) EXPECT_EQ(decide(c.press, c.context, c.fps), c.decision) << "case " << i++;
  EXPECT_TRUE(pressEndsEditing(typing, false));
  EXPECT_FALSE(pressEndsEditing(typing, true));
  EXPECT_FALSE(pressEndsEditing(editor, false));
  EXPECT_FALSE(pressEndsEditing(Context{.editorWindowActive = true, .sheetOpen = true, .editingText = true}, false));
}

TEST(EditorChromeRules, ToolbarAndBadge) {
  using EditorChrome::SaveBadge;
  EXPECT_EQ(EditorChrome::inspectorToggle(true).tip, "Hide controls");
  EXPECT_EQ(EditorChrome::inspectorToggle(true).symbol, "sidebar.left");
  EXPECT_TRUE(EditorChrome::inspectorToggle(true).isActive);
  EXPECT_EQ(EditorChrome::inspectorToggle(false).tip, "Show controls");
  EXPECT_EQ(EditorChrome::inspectorToggle(false).symbol, "sidebar.leading");
  EXPECT_EQ(EditorChrome::saveBadge(true, true).text, "Saving");
  EXPECT_EQ(EditorChrome::saveBadge(true, false).dot, SaveBadge::Dot::warning);
  EXPECT_EQ(EditorChrome::saveBadge(false, true).text, "Not saved");
  EXPECT_EQ(EditorChrome::saveBadge(false, true).dot, SaveBadge::Dot::warning);
  EXPECT_EQ(EditorChrome::saveBadge(false, false).text, "Saved");
  EXPECT_EQ(EditorChrome::saveBadge(false, false).dot, SaveBadge::Dot::success);
  EXPECT_EQ(EditorChrome::undoTip(std::nullopt), "Undo  Ctrl+Z");
  EXPECT_EQ(EditorChrome::undoTip("Add Zoom"), "Undo Add Zoom  Ctrl+Z");
  EXPECT_EQ(EditorChrome::redoTip("Trim Clip"), "Redo Trim Clip  Ctrl+Shift+Z");
  EXPECT_EQ(EditorChrome::redoTip(std::nullopt), "Redo  Ctrl+Shift+Z");
  EXPECT_EQ(EditorChrome::undoTitle(std::string()), "Undo");
  EXPECT_STREQ(EditorChrome::kNewRecordingTip, "New recording  Ctrl+Shift+N");
}

TEST(EditorChromeRules, ReadySheetLines) {
  DemoProject project;
  project.metadata.health.microphoneLost = true;
  DirectorReport report;
  const auto withAll = EditorChrome::readyLines(report, &project);
  EXPECT_EQ(withAll.summary, std::vector<std::string>{"Applied polish defaults"});
  ASSERT_TRUE(withAll.warning);
  EXPECT_FALSE(withAll.warning->empty());
  EXPECT_TRUE(EditorChrome::readyLines(std::nullopt, &project).summary.empty());
  EXPECT_FALSE(EditorChrome::readyLines(report, nullptr).warning) << "no warning without a project";
  EXPECT_FALSE(EditorChrome::readyLines(report, &(project = DemoProject{})).warning) << "a clean capture";
}

// The note speaks of clicks only where the recording could have any: without its input (keys and
// clicks come together) there were none to zoom to.
TEST(EditorChromeRules, TheReadySheetTellsOfAMissingPointerTrackOnlyForAnEmbeddedCursor) {
  DemoProject embedded;
  embedded.metadata.cursorEmbedded = true;
  DemoProject embeddedWithoutInput = embedded;
  embeddedWithoutInput.metadata.health.keyboardCaptured = false;
  DemoProject embeddedWithInput = embedded;
  embeddedWithInput.metadata.health.keyboardCaptured = true;
  DemoProject noSamples;  // the pointer stayed off the recorded area, or an older project
  DemoProject withSamples;
  withSamples.metadata.cursorSamples = {{0, {0.5, 0.5}, CursorKind::arrow}};
  struct Case {
    const DemoProject* project;
    std::optional<DirectorReport> report;
    std::optional<std::string> note;
  };
  const std::vector<Case> cases = {
      {&embedded, DirectorReport{}, EditorChrome::kNoPointerTrackNote},
      {&embedded, std::nullopt, EditorChrome::kNoPointerTrackNote},
      {&embeddedWithInput, DirectorReport{}, EditorChrome::kNoPointerTrackNote},
      {&embeddedWithoutInput, DirectorReport{}, EditorChrome::kNoPointerTrackNoInputNote},
      {&noSamples, DirectorReport{}, std::nullopt},
      {&withSamples, DirectorReport{}, std::nullopt},
      {nullptr, DirectorReport{}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto lines = EditorChrome::readyLines(cases[i].report, cases[i].project);
    EXPECT_EQ(lines.pointerNote, cases[i].note) << "case " << i;
  }
  EXPECT_EQ(std::string(EditorChrome::kNoPointerTrackNoInputNote).find("click"), std::string::npos);
}

TEST(EditorChromeRules, TheReadySheetSaysZoomsTakenFromThePicturesComeFromWhereTheWorkHappened) {
  DemoProject inferred;
  inferred.metadata.cursorSamples = {{0, {0.5, 0.5}, CursorKind::arrow}};
  inferred.metadata.health.keyboardCaptured = false;
  inferred.metadata.clicks = {ClickEvent(UUID::random(), 1, {0.4, 0.4}, MouseButton::left)};
  DemoProject clicked = inferred;
  inferred.metadata.clicks.mutate()[0].isInferred = true;
  DirectorReport zoomed;
  zoomed.zoomsAdded = 1;
  EXPECT_EQ(EditorChrome::readyLines(zoomed, &inferred).pointerNote, EditorChrome::kZoomsFromWorkNote);
  EXPECT_FALSE(EditorChrome::readyLines(DirectorReport{}, &inferred).pointerNote) << "no zooms to speak of";
  EXPECT_FALSE(EditorChrome::readyLines(zoomed, &clicked).pointerNote);
}

TEST(ProjectIconGeometryTable, CardsAndThumbnails) {
  const auto wide = ProjectIconGeometry::card(1920, 1080);
  ASSERT_TRUE(wide);
  EXPECT_DOUBLE_EQ(wide->width, 472);
  EXPECT_DOUBLE_EQ(wide->height, 265.5);
  EXPECT_DOUBLE_EQ(wide->x, 20);
  EXPECT_DOUBLE_EQ(wide->y, 123.25);
  EXPECT_NEAR(wide->radius, 15.93, 1e-9);
  const auto tall = ProjectIconGeometry::card(1080, 1920);
  ASSERT_TRUE(tall);
  EXPECT_DOUBLE_EQ(tall->x, 123.25);
  EXPECT_DOUBLE_EQ(tall->y, 20);
  EXPECT_EQ(ProjectIconGeometry::thumbnailSize(1920, 1080), (Size2{360, 203}));
  EXPECT_EQ(ProjectIconGeometry::thumbnailSize(1080, 1920), (Size2{360, 640}));
  EXPECT_EQ(ProjectIconGeometry::thumbnailSize(1000, 1), (Size2{360, 1}));
  EXPECT_FALSE(ProjectIconGeometry::card(0, 1080));
  EXPECT_FALSE(ProjectIconGeometry::thumbnailSize(0, 1080));
}

}  // namespace vx::editor_chrome_tests
