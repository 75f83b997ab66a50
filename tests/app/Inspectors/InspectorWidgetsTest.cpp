#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <atomic>
#include <memory>

#include "app/DesignSystem/ColorWell.h"
#include "app/DesignSystem/GestureSlider.h"
#include "app/DesignSystem/LabeledSlider.h"
#include "app/DesignSystem/Panel.h"
#include "app/DesignSystem/SectionLabel.h"
#include "app/DesignSystem/Theme.h"
#include "app/DesignSystem/Toggle2.h"
#include "app/Inspectors/AudioInspector.h"
#include "app/Inspectors/BackgroundSwatch.h"
#include "app/Inspectors/CameraInspector.h"
#include "app/Inspectors/CanvasBackgroundSection.h"
#include "app/Inspectors/CanvasInspector.h"
#include "app/Inspectors/CanvasScreenSection.h"
#include "app/Inspectors/ClipInspector.h"
#include "app/Inspectors/CursorInspector.h"
#include "app/Inspectors/FieldBinding.h"
#include "app/Inspectors/InspectorPane.h"
#include "app/Inspectors/PrivacyInspector.h"
#include "app/Inspectors/TextInspector.h"
#include "app/Inspectors/ThumbnailPool.h"
#include "app/Inspectors/TranscriptInspector.h"
#include "app/Inspectors/WallpaperListing.h"
#include "app/Inspectors/WallpaperThumb.h"
#include "app/Inspectors/ZoomInspector.h"
#include "app/Panels/MagicPanel.h"
#include "appmodel/OpenDocument.h"
#include "support/AppModelFixture.h"
#include "tests/app/Inspectors/InspectorFakes.h"
#include "tests/core/Project/WallpaperFiles.h"

namespace vx::inspector_widget_tests {

using testing::AppModelFixture;

class InspectorWidgets : public AppModelFixture {
 protected:
  testing::FakeEditorPreview preview;
  testing::FakeColorPicker colours;
  testing::FakeImagePanel images;
  std::shared_ptr<EditorTool> tool = std::make_shared<EditorTool>(EditorTool::cursor);
  WallpaperListing::Lister noWallpapers = [] { return std::vector<SystemWallpapers::Item>{}; };

  std::unique_ptr<InspectorPane> makePane() {
    auto pane = std::make_unique<InspectorPane>(*model, preview, Binding<EditorTool>::to(tool),
                                                InspectorServices{&colours, &images}, noWallpapers);
    pane->resize(300, 900);
    pane->show();
    return pane;
  }
  void switchTool(InspectorPane& pane, EditorTool to) {
    *tool = to;
    pane.toolDidChange();
    QApplication::processEvents();
  }
  const DemoProject& project() const { return model->document().project->value(); }
  QPoint at(GestureSlider* s, double fraction) {
    const double x = GestureSlider::kKnob / 2 + (s->width() - GestureSlider::kKnob) * fraction;
    return QPoint(static_cast<int>(x), s->height() / 2);
  }
};

TEST_F(InspectorWidgets, ThePaneFollowsTheSelectionAndTheTool) {
  AppModel& m = modelWithProject();
  const UUID clip = project().timeline.clips[0].id;
  m.document().selection.set(EditorSelection::clip(clip));
  preview.setEditingCrop(true);
  auto pane = makePane();
  // The first showing changes nothing.
  EXPECT_EQ(*m.document().selection, EditorSelection::clip(clip));
  EXPECT_TRUE(preview.editingCrop());
  EXPECT_TRUE(dynamic_cast<ClipInspector*>(pane->inspector()));
  EXPECT_EQ(pane->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(pane->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

  // The same tool again is no change.
  switchTool(*pane, EditorTool::cursor);
  EXPECT_EQ(*m.document().selection, EditorSelection::clip(clip));
  EXPECT_TRUE(preview.editingCrop());

  switchTool(*pane, EditorTool::background);
  EXPECT_EQ(*m.document().selection, EditorSelection::none());
  EXPECT_FALSE(preview.editingCrop());
  EXPECT_TRUE(dynamic_cast<CanvasInspector*>(pane->inspector()));

  // Crop editing ends at every change of tool, back to the canvas too.
  preview.setEditingCrop(true);
  switchTool(*pane, EditorTool::zoom);
  EXPECT_FALSE(preview.editingCrop());
  preview.setEditingCrop(true);
  switchTool(*pane, EditorTool::background);
  EXPECT_FALSE(preview.editingCrop());

  // A zoom selection never changes the panel; a clip selection shows the clip on any tool.
  switchTool(*pane, EditorTool::cursor);
  m.document().selection.set(EditorSelection::zoom(UUID::random()));
  EXPECT_TRUE(dynamic_cast<CursorInspector*>(pane->inspector()));
  m.document().selection.set(EditorSelection::clip(clip));
  EXPECT_TRUE(dynamic_cast<ClipInspector*>(pane->inspector()));

  switchTool(*pane, EditorTool::camera);
  EXPECT_TRUE(dynamic_cast<CameraInspector*>(pane->inspector()));
  switchTool(*pane, EditorTool::text);
  EXPECT_TRUE(dynamic_cast<TextInspector*>(pane->inspector()));
  switchTool(*pane, EditorTool::privacy);
  EXPECT_TRUE(dynamic_cast<PrivacyInspector*>(pane->inspector()));
  switchTool(*pane, EditorTool::audio);
  EXPECT_TRUE(dynamic_cast<AudioInspector*>(pane->inspector()));
  switchTool(*pane, EditorTool::zoom);
  EXPECT_TRUE(dynamic_cast<ZoomInspector*>(pane->inspector()));
  switchTool(*pane, EditorTool::transcript);
  EXPECT_TRUE(dynamic_cast<TranscriptInspector*>(pane->inspector()));
  switchTool(*pane, EditorTool::polish);
  EXPECT_TRUE(dynamic_cast<MagicPanel*>(pane->inspector()));
}

// The canvas inspector is kept while a clip shows; back, it is what a new one would be.
TEST_F(InspectorWidgets, TheCanvasInspectorReturnsFromAClipAsANewOne) {
  AppModel& m = modelWithProject();
  *tool = EditorTool::background;
  auto listings = std::make_shared<std::atomic<int>>(0);
  noWallpapers = [listings] {
    ++*listings;
    return std::vector<SystemWallpapers::Item>{SystemWallpapers::Item("/nowhere/wide.jpg")};
  };
  auto pane = makePane();
  auto* canvas = dynamic_cast<CanvasInspector*>(pane->inspector());
  ASSERT_TRUE(canvas);
  ASSERT_TRUE(pump([&] { return canvas->background()->wallpapers().size() == 1; }));
  canvas->background()->showTab(BackgroundPreset::Family::colour);

  m.document().selection.set(EditorSelection::clip(project().timeline.clips[0].id));
  EXPECT_TRUE(dynamic_cast<ClipInspector*>(pane->inspector()));
  EXPECT_TRUE(canvas->isHidden());
  m.document().edit("Padding", [](DemoProject& p) { p.screen.padding = 0.15; });
  m.document().edit("Aspect", [](DemoProject& p) { p.setCanvasAspect(CanvasAspect::square()); });

  m.document().selection.set(EditorSelection::none());
  ASSERT_EQ(pane->inspector(), canvas);
  EXPECT_FALSE(canvas->isHidden());
  CanvasInspector fresh(m, preview, colours, images, noWallpapers);
  EXPECT_EQ(canvas->background()->tab(), fresh.background()->tab());
  EXPECT_EQ(canvas->screen()->sliders()[0]->readout()->text(), fresh.screen()->sliders()[0]->readout()->text());
  EXPECT_EQ(canvas->formatTilesLit(), fresh.formatTilesLit());
  EXPECT_EQ(canvas->sizeCaption()->text(), fresh.sizeCaption()->text());
  // Each showing lists the wallpapers anew (the fresh inspector's is the third listing).
  EXPECT_TRUE(pump([&] { return listings->load() == 3; }));
  main.runPending();
  EXPECT_EQ(canvas->background()->wallpaperTiles().size(), 1u);
}

TEST_F(InspectorWidgets, EditsUpdateTheShownInspectorInPlace) {
  AppModel& m = modelWithProject();
  auto pane = makePane();
  QWidget* shown = pane->inspector();
  auto* cursor = dynamic_cast<CursorInspector*>(shown);
  ASSERT_TRUE(cursor);
  EXPECT_TRUE(cursor->volumeSlider()->isHidden());
  QTest::mouseClick(cursor->clickSoundToggle()->toggle(), Qt::LeftButton);
  EXPECT_TRUE(project().cursor.clickSound);
  EXPECT_FALSE(cursor->volumeSlider()->isHidden());
  EXPECT_EQ(cursor->volumeSlider()->readout()->text(), QStringLiteral("60%"));
  m.document().undo();
  EXPECT_TRUE(cursor->volumeSlider()->isHidden());
  EXPECT_EQ(pane->inspector(), shown);
  EXPECT_EQ(cursor->clicksLabel()->text(), QStringLiteral("0 clicks captured"));
}

TEST_F(InspectorWidgets, ADragOfACanvasSliderIsOneUndoStep) {
  AppModel& m = modelWithProject();
  CanvasScreenSection panel(m.document(), colours);
  panel.resize(280, 400);
  panel.show();
  GestureSlider* padding = panel.sliders()[0]->slider();
  QTest::mousePress(padding, Qt::LeftButton, {}, at(padding, 0.3));
  for (double f : {0.35, 0.45, 0.6, 0.7}) QTest::mouseMove(padding, at(padding, f));
  QTest::mouseRelease(padding, Qt::LeftButton, {}, at(padding, 0.7));
  EXPECT_NEAR(project().screen.padding, 0.14, 0.01);
  EXPECT_EQ(m.document().undoStack->size(), 1u);
  EXPECT_EQ(m.document().gestureDepth.get(), 0);
  m.document().undo();
  EXPECT_EQ(project().screen.padding, 0.055);
}

TEST_F(InspectorWidgets, TheColourWellMakesOneEditPerReportedColour) {
  AppModel& m = modelWithProject();
  CursorInspector inspector(m, colours);
  colours.toReport = {QColor(255, 0, 0, 128), QColor(0, 255, 0, 200), QColor(0, 0, 255)};
  inspector.clickColourWell()->open();
  EXPECT_EQ(colours.lastWithAlpha, true);
  EXPECT_NEAR(colours.lastInitial.alphaF(), 0.85, 0.001);
  EXPECT_EQ(m.document().undoStack->size(), 3u);
  EXPECT_EQ(project().cursor.clickColor, (RGBAColor{0, 0, 1, 1}));

  // A device frame's tint has no opacity: a colour reported with one is stored opaque.
  FieldBindings::screen(m.document(), &ScreenStyle::frame).set(DeviceFrame::iphone);
  FieldBindings::screen(m.document(), &ScreenStyle::frameTint).set(RGBAColor{0.5, 0.5, 0.5, 1});
  CanvasScreenSection screen(m.document(), colours);
  ASSERT_FALSE(screen.tintWell()->isHidden());
  colours.toReport = {QColor(10, 20, 30, 40)};
  screen.tintWell()->open();
  EXPECT_EQ(colours.lastWithAlpha, false);
  EXPECT_EQ(project().screen.frameTint->a, 1);
}

TEST(BackgroundSwatches, DrawLikeTheirStyles) {
  const auto draw = [](const BackgroundStyle& style) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    BackgroundSwatch::paint(painter, QRectF(0, 0, 100, 100), style);
    return image;
  };
  const RGBAColor red{1, 0, 0, 1};
  const RGBAColor blue{0, 0, 1, 1};
  const QImage across = draw(BackgroundStyle::linearGradient({red, blue}, 0));
  EXPECT_GT(qRed(across.pixel(1, 50)), 240);
  EXPECT_GT(qBlue(across.pixel(98, 50)), 240);
  EXPECT_EQ(across.pixel(1, 5), across.pixel(1, 95));
  const QImage down = draw(BackgroundStyle::linearGradient({red, blue}, 90));
  EXPECT_GT(qRed(down.pixel(50, 1)), 240);
  EXPECT_GT(qBlue(down.pixel(50, 98)), 240);

  // Two radial styles differing only in their centre draw the same.
  EXPECT_EQ(draw(BackgroundStyle::radialGradient({red, blue}, {0.1, 0.2})),
            draw(BackgroundStyle::radialGradient({red, blue}, {0.9, 0.7})));

  // One colour fills both mesh layers; five use 1–2 below and 4–5 above.
  const QImage single = draw(BackgroundStyle::mesh({red}, 3));
  const QImage plain = draw(BackgroundStyle::solid(red));
  EXPECT_EQ(qRed(single.pixel(50, 50)), qRed(plain.pixel(50, 50)));
  const RGBAColor c1{1, 0, 0, 1}, c2{1, 1, 0, 1}, c3{0, 1, 0, 1}, c4{0, 0, 1, 1}, c5{1, 0, 1, 1};
  const QImage five = draw(BackgroundStyle::mesh({c1, c2, c3, c4, c5}, 1));
  const QImage byHand = [&] {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QLinearGradient below(QPointF(0, 0), QPointF(100, 100));
    below.setColorAt(0, qColor(c1));
    below.setColorAt(1, qColor(c2));
    painter.fillRect(QRectF(0, 0, 100, 100), below);
    QLinearGradient above(QPointF(0, 100), QPointF(100, 0));
    above.setColorAt(0, qColor(c4));
    above.setColorAt(1, qColor(c5));
    painter.setCompositionMode(QPainter::CompositionMode_SoftLight);
    painter.fillRect(QRectF(0, 0, 100, 100), above);
    return image;
  }();
  EXPECT_EQ(five, byHand);
  EXPECT_NE(draw(BackgroundStyle::none()), draw(BackgroundStyle::image("a.png", 0)));
}

TEST_F(InspectorWidgets, WallpaperThumbnailsArriveOffTheMainThreadOrStayPlaceholders) {
  AppModel& m = makeModel();
  const auto picture = testing::writePicture(root / "walls" / "dune.jpg", {1200, 800}, Qt::darkYellow);
  const auto gone = testing::writePicture(root / "walls" / "gone.jpg", {1200, 800}, Qt::darkCyan);
  std::filesystem::remove(gone);
  ThumbnailPool pool(m.mainHandoff());
  WallpaperThumb found(picture, pool);
  WallpaperThumb missing(gone, pool);
  ASSERT_TRUE(pump([&] { return found.hasImage(); }));
  EXPECT_EQ(found.image().width(), 160);
  EXPECT_EQ(found.image().height(), 107);
  // The missing file's result came through the same queue, before or with the other's.
  pool.request(gone, std::make_shared<int>(0), [](auto) {});
  main.runPending();
  EXPECT_FALSE(missing.hasImage());

  // A view gone before its result arrives is left alone.
  { WallpaperThumb shortLived(picture, pool); }
  bool ran = false;
  auto owner = std::make_shared<int>(0);
  pool.request(picture, owner, [&](auto) { ran = true; });
  ASSERT_TRUE(pump([&] { return ran; }));
}

TEST_F(InspectorWidgets, WallpapersListDownloadsFirstThenSystemPictures) {
  testing::ScratchFolder downloads;
  testing::ScratchFolder system;
  // Downloads: newest first, only landscape pictures, at most 12.
  for (int i = 0; i < 14; ++i) {
    const auto file = downloads.path() / ("wide-" + std::to_string(i) + ".png");
    testing::writeFile(file, testing::pngHeader(1920, 1080), 5000);
    std::filesystem::last_write_time(
        file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(20 - i));
  }
  testing::writeFile(downloads.path() / "tall.png", testing::pngHeader(1080, 1920), 5000);
  testing::writeFile(downloads.path() / "Screenshot 1.png", testing::pngHeader(1920, 1080), 5000);
  for (int i = 0; i < 205; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "sys-%03d.jpg", i);
    testing::writeFile(system.path() / "nested" / name, testing::pngHeader(1920, 1080), 200'001);
  }
  const std::vector<std::filesystem::path> folders = {system.path()};
  const auto items = WallpaperListing::listFrom(downloads.path(), folders);
  ASSERT_EQ(items.size(), 212u);
  EXPECT_EQ(items[0].name, "wide-13");
  EXPECT_EQ(items[11].name, "wide-2");
  EXPECT_EQ(items[12].name.substr(0, 4), "sys-");

  AppModel& m = makeModel();
  bool delivered = false;
  WallpaperListing::Listing listing(
      m.mainHandoff(), [&](auto list) { delivered = !list.empty(); }, [items] { return items; });
  ASSERT_TRUE(pump([&] { return delivered; }));
  // An inspector gone before the list came gets nothing.
  bool late = false;
  std::atomic<bool> release = false;
  std::atomic<bool> listed = false;
  auto shortLived = std::make_unique<WallpaperListing::Listing>(
      m.mainHandoff(), [&](auto) { late = true; },
      [&] {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto copy = items;
        listed = true;
        return copy;
      });
  shortLived.reset();
  release = true;
  ASSERT_TRUE(pump([&] { return listed.load(); }));
  main.runPending();
  EXPECT_FALSE(late);
}

}  // namespace vx::inspector_widget_tests
