#include <gtest/gtest.h>

#include <fmt/format.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/FieldMenu.h"
#include "app/DesignSystem/HintBanner.h"
#include "app/DesignSystem/InspectorRow.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/StyledButton.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/AdaptiveGrid.h"
#include "app/Inspectors/BackgroundImport.h"
#include "app/Inspectors/CanvasBackgroundSection.h"
#include "app/Inspectors/CanvasInspector.h"
#include "app/Inspectors/CanvasScreenSection.h"
#include "app/Inspectors/ClipInspector.h"
#include "app/Inspectors/CursorInspector.h"
#include "app/Inspectors/FieldBinding.h"
#include "app/Inspectors/InspectorPane.h"
#include "app/Inspectors/WallpaperThumb.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/DirectorSettings.h"
#include "support/AppModelFixture.h"
#include "support/ClippedText.h"
#include "support/Screenshots.h"
#include "tests/app/Inspectors/InspectorFakes.h"
#include "tests/app/Inspectors/InspectorProjects.h"

namespace vx::inspector_shot_tests {

using testing::AppModelFixture;

constexpr int kPaneWidth = 300;

class InspectorShots : public AppModelFixture {
 protected:
  testing::FakeEditorPreview preview;
  testing::FakeColorPicker colours;
  testing::FakeImagePanel images;
  std::shared_ptr<EditorTool> tool = std::make_shared<EditorTool>(EditorTool::cursor);
  std::vector<SystemWallpapers::Item> wallpapers;

  AppModel& polished() {
    AppModel& m = makeModel();
    open(testing::saveRecording(testing::demoRecording("Onboarding tour"), root / "Projects"));
    m.runAutoPolish(DirectorSettings{});
    return m;
  }
  std::unique_ptr<InspectorPane> pane(EditorTool shown) {
    *tool = shown;
    auto listed = wallpapers;
    auto view =
        std::make_unique<InspectorPane>(*model, preview, Binding<EditorTool>::to(tool),
                                        InspectorServices{&colours, &images}, [listed] { return listed; });
    view->resize(kPaneWidth, 800);
    view->show();
    return view;
  }
  // The pane as tall as its inspector, so the picture shows every panel.
  void shoot(InspectorPane& view, const std::string& name) {
    QApplication::processEvents();
    const int height = view.inspector()->heightForWidth(kPaneWidth - 2 * InspectorPane::kPadding);
    const int tall = std::max(height, view.inspector()->sizeHint().height()) + 2 * InspectorPane::kPadding;
    // Laid out at the picture's size, no wrapped text may lose a line.
    view.setFixedSize(kPaneWidth, tall);
    QApplication::processEvents();
    EXPECT_EQ(testing::clippedTexts(view), std::vector<std::string>{}) << name;
    testing::writeShot(view, {kPaneWidth, tall}, name);
  }
};

TEST_F(InspectorShots, Cursor) {
  AppModel& m = polished();
  FieldBindings::cursor(m.document(), &CursorSettings::clickSound).set(true);
  auto view = pane(EditorTool::cursor);
  auto* cursor = dynamic_cast<CursorInspector*>(view->inspector());
  ASSERT_TRUE(cursor);
  EXPECT_EQ(cursor->clicksLabel()->text(), QStringLiteral("12 clicks captured"));
  EXPECT_FALSE(cursor->volumeSlider()->isHidden());
  EXPECT_EQ(
      cursor->smoothingSlider()->readout()->text(),
      QString::fromStdString(fmt::format("{:.0f}%", m.document().project->value().cursor.smoothing * 100)));
  shoot(*view, "inspector-cursor");
}

TEST_F(InspectorShots, Clip) {
  AppModel& m = polished();
  const auto clip = m.document().project->value().timeline.clips[1];
  m.document().selection.set(EditorSelection::clip(clip.id));
  auto view = pane(EditorTool::background);
  auto* inspector = dynamic_cast<ClipInspector*>(view->inspector());
  ASSERT_TRUE(inspector);
  EXPECT_FALSE(inspector->showsEmptyState());
  EXPECT_EQ(inspector->rangeLabel()->text(), QStringLiteral("0:18 \u2013 0:42"));
  EXPECT_EQ(inspector->lengthLabel()->text(), QStringLiteral("24.00s"));
  EXPECT_EQ(inspector->headroomLabel()->text(), QStringLiteral("22.0s available before, 44.0s after"));
  shoot(*view, "inspector-clip");

  // The clip deleted elsewhere (the timeline, an agent): the empty state until the selection changes.
  m.document().edit("Delete", [&](DemoProject& p) {
    std::erase_if(p.timeline.clips, [&](const VideoClip& c) { return c.id == clip.id; });
  });
  EXPECT_TRUE(inspector->showsEmptyState());
  shoot(*view, "inspector-clip-missing");
}

TEST_F(InspectorShots, Canvas) {
  polished();
  auto view = pane(EditorTool::background);
  auto* canvas = dynamic_cast<CanvasInspector*>(view->inspector());
  ASSERT_TRUE(canvas);
  ASSERT_EQ(canvas->panels().size(), 7u);
  EXPECT_EQ(canvas->background()->tab(), BackgroundPreset::Family::gradient);
  EXPECT_EQ(canvas->sizeCaption()->text(),
            QStringLiteral("1920 \u00d7 1080 \u00b7 recorded at 2880 \u00d7 1800"));
  EXPECT_TRUE(canvas->coverageNote()->isHidden());
  EXPECT_EQ(canvas->cropStatus()->text(), QStringLiteral("Whole recording"));
  EXPECT_TRUE(canvas->splitControls()->isHidden());
  EXPECT_EQ(canvas->formatGrid()->cells().size(), 11u);
  EXPECT_GE(canvas->formatGrid()->columns(), 2);
  shoot(*view, "inspector-canvas");
}

TEST_F(InspectorShots, CanvasWithAnImage) {
  AppModel& m = polished();
  const QColor tones[] = {QColor(214, 120, 64), QColor(60, 120, 200), QColor(90, 160, 110),
                          QColor(180, 90, 160), QColor(230, 200, 90), QColor(40, 60, 90),
                          QColor(200, 200, 200)};
  for (int i = 0; i < 7; ++i) {
    const auto file = testing::writePicture(root / "walls" / ("wallpaper-" + std::to_string(i) + ".jpg"),
                                            {1600, 900}, tones[i]);
    wallpapers.emplace_back(file);
  }
  bool done = false;
  BackgroundImport::start(m, wallpapers[1].url, [&] { done = true; });
  ASSERT_TRUE(pump([&] { return done; }));
  m.document().edit("Blur",
                    [](DemoProject& p) { std::get<BackgroundStyle::Image>(p.background.value).blur = 18; });

  auto view = pane(EditorTool::background);
  auto* canvas = dynamic_cast<CanvasInspector*>(view->inspector());
  ASSERT_TRUE(canvas);
  ASSERT_TRUE(pump([&] { return canvas->background()->wallpapers().size() == 7; }));
  EXPECT_EQ(canvas->background()->tab(), BackgroundPreset::Family::image) << "the tab follows the document";
  const auto tiles = canvas->background()->wallpaperTiles();
  ASSERT_EQ(tiles.size(), 6u);
  ASSERT_TRUE(
      pump([&] { return std::all_of(tiles.begin(), tiles.end(), [](auto* t) { return t->hasImage(); }); }));
  EXPECT_FALSE(tiles[0]->isApplied());
  EXPECT_TRUE(tiles[1]->isApplied());
  EXPECT_TRUE(canvas->background()->showsCurrentImage());
  EXPECT_EQ(canvas->background()->currentImageName(), QStringLiteral("background-wallpaper-1.jpg"));
  EXPECT_EQ(canvas->background()->blurSlider()->readout()->text(), QStringLiteral("18"));
  shoot(*view, "inspector-canvas-image");

  // A click on another wallpaper uses it, with no blur, and outlines its tile instead.
  QTest::mouseClick(tiles[3], Qt::LeftButton);
  ASSERT_TRUE(pump([&] { return tiles[3]->isApplied(); }));
  EXPECT_FALSE(tiles[1]->isApplied());
  EXPECT_EQ(m.document().project->value().background,
            BackgroundStyle::image("background-wallpaper-3.jpg", 0));
  // "Remove" brings back the third preset; the tab stays on "Image" without the image rows.
  QTest::mouseClick(canvas->background()->removeButton(), Qt::LeftButton);
  EXPECT_EQ(m.document().project->value().background, BackgroundPreset::all()[2].style);
  EXPECT_EQ(canvas->background()->tab(), BackgroundPreset::Family::image);
  EXPECT_FALSE(canvas->background()->showsCurrentImage());
}

TEST_F(InspectorShots, CanvasWhileCropping) {
  AppModel& m = polished();
  m.document().edit("Crop", [](DemoProject& p) { p.sourceCrop = NormalizedRect{0.1, 0.1, 0.5, 0.75}; });
  auto view = pane(EditorTool::background);
  auto* canvas = dynamic_cast<CanvasInspector*>(view->inspector());
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->cropStatus()->text(), QStringLiteral("Keeping 50% \u00d7 75%"));
  EXPECT_FALSE(canvas->cropResetButton()->isHidden());
  QTest::mouseClick(canvas->cropButton(), Qt::LeftButton);
  EXPECT_TRUE(preview.editingCrop());
  EXPECT_TRUE(canvas->cropIdleRow()->isHidden());
  EXPECT_FALSE(canvas->cropEditingRows()->isHidden());
  EXPECT_TRUE(canvas->cropEditingResetButton()->isEnabled());
  shoot(*view, "inspector-canvas-crop");
  QTest::mouseClick(canvas->cropEditingResetButton(), Qt::LeftButton);
  EXPECT_FALSE(m.document().project->value().sourceCrop);
  EXPECT_TRUE(preview.editingCrop());
  EXPECT_FALSE(canvas->cropEditingResetButton()->isEnabled());
}

TEST_F(InspectorShots, CanvasSplitWithoutACamera) {
  AppModel& m = polished();
  m.document().edit("Split", [](DemoProject& p) { p.layout = CanvasLayout::defaultSplit(); });
  auto view = pane(EditorTool::background);
  auto* canvas = dynamic_cast<CanvasInspector*>(view->inspector());
  ASSERT_TRUE(canvas);
  EXPECT_FALSE(canvas->splitControls()->isHidden());
  EXPECT_FALSE(canvas->noCameraBanner()->isHidden());
  EXPECT_EQ(canvas->noCameraBanner()->textLabel()->text(),
            QStringLiteral("This recording has no camera, so the split falls back to a single pane."));
  shoot(*view, "inspector-canvas-split");
}

TEST_F(InspectorShots, CanvasScreenWithADevice) {
  AppModel& m = polished();
  m.document().edit("Frame", [](DemoProject& p) {
    p.screen.frame = DeviceFrame::macbook;
    p.screen.frameTint = RGBAColor{0.16, 0.2, 0.27, 1};
    p.export_ = ExportSettings(ExportPreset::youtube1080(), true);
  });
  auto view = pane(EditorTool::background);
  auto* canvas = dynamic_cast<CanvasInspector*>(view->inspector());
  ASSERT_TRUE(canvas);
  EXPECT_FALSE(canvas->screen()->finishRow()->isHidden());
  EXPECT_FALSE(canvas->screen()->tintWell()->isHidden());
  EXPECT_TRUE(canvas->screen()->insetColourRow()->isHidden());
  EXPECT_EQ(canvas->screen()->finishMenu()->currentLabel(), QStringLiteral("Midnight"));
  const auto lit = canvas->formatTilesLit();
  EXPECT_EQ(std::count(lit.begin(), lit.end(), true), 1);
  EXPECT_TRUE(lit[1]);
  shoot(*view, "inspector-canvas-screen");
}

}  // namespace vx::inspector_shot_tests
