// The timeline's screenshots with realistic projects, each asserting the view state it shows:
// an Auto Polished recording with every lane, a deep zoom with a selected block and a trim under
// way, the privacy sample's covers, and the camera lane's layout popover.

#include <gtest/gtest.h>

#include <QImageWriter>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>

#include "app/DesignSheet/DesignSheet.h"
#include "app/DesignSystem/Theme.h"
#include "app/Timeline/ShotPickerPopup.h"
#include "appmodel/OpenDocument.h"
#include "core/Director/DirectorSettings.h"
#include "support/RedactionFixture.h"
#include "tests/app/Timeline/TimelineWidgetFixture.h"
#include "tests/support/Screenshots.h"

namespace vx::timeline_shots_tests {

using namespace timeline_fixtures;

constexpr QSize kShotSize{1100, 420};

// A 45-second recording with clicks, typing and narration, as a recording leaves it.
DemoProject recording() {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Checkout demo";
  p.timeline = Timeline("recording.mov", 45);
  p.assetDurations = {{"recording.mov", 45}, {"camera.mov", 45},  {"microphone.m4a", 45},
                      {"voice-1.m4a", 5},    {"voice-2.m4a", 6},  {"music.m4a", 120}};
  p.metadata.duration = 45;
  std::vector<CursorSample> samples;
  for (int i = 0; i < 45 * 60; ++i) samples.push_back({i / 60.0, {0.3 + 0.2 * std::sin(i / 200.0), 0.5}});
  p.metadata.cursorSamples = samples;
  std::vector<ClickEvent> clicks;
  for (double t : {3.0, 9.5, 17.0, 24.0, 31.0, 39.0})
    clicks.emplace_back(UUID::random(), t, UnitPoint2{0.4, 0.55}, MouseButton::left);
  p.metadata.clicks = clicks;
  std::vector<KeystrokeEvent> keys;
  keys.emplace_back(UUID::random(), 13.0, std::vector<std::string>{"⌘", "K"}, true);
  keys.emplace_back(UUID::random(), 27.0, std::vector<std::string>{"⌘", "S"}, true);
  p.metadata.keystrokes = keys;
  p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone, {clipOf("microphone.m4a", 0, 0, 45)})};
  std::vector<TranscriptWord> words;
  const char* spoken[] = {"Here", "is", "the", "checkout", "flow", "we", "shipped", "this", "week"};
  for (int i = 0; i < 40; ++i) words.emplace_back(UUID::random(), spoken[i % 9], 1 + i * 1.0, 1.6 + i * 1.0, 0.9f);
  p.transcript = Transcript(std::move(words), {}, "en_US", {}, {});
  return p;
}

class TimelineShots : public TimelineWidgetFixture {
 protected:
  // The window with the shot picker drawn where it opened, as one picture.
  void writeWithPopup(const std::string& name) {
    const char* folder = std::getenv("VEXMARA_SHOTS_DIR");
    if (folder == nullptr || *folder == '\0') return;
    ShotPickerPopup* popup = content().shotPicker();
    ASSERT_TRUE(popup);
    QImage image(kShotSize * DesignSheet::kScale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(DesignSheet::kScale);
    image.fill(Theme::canvas);
    {
      QPainter painter(&image);
      window->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
      const QPoint offset = window->mapFromGlobal(popup->pos());
      popup->render(&painter, offset, QRegion(), QWidget::DrawChildren);
    }
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(image.save(QString::fromStdString((std::filesystem::path(folder) / (name + ".png")).string())));
  }
};

TEST_F(TimelineShots, EveryLaneOfAPolishedRecording) {
  makeModel();
  DemoProject p = recording();
  openTimeline(p, kShotSize.width(), kShotSize.height());
  DirectorSettings settings = DirectorSettings::defaults();
  settings.captions = true;
  settings.keystrokeOverlays = true;
  model->runAutoPolish(settings);
  model->captionsFromTranscript();
  model->document().edit("Camera and sound", [](DemoProject& d) {
    d.cameraAsset = "camera.mov";
    d.layoutCues = {LayoutCue(UUID::random(), 6, SceneLayout::overlay, true, "You start explaining the flow"),
                    LayoutCue(UUID::random(), 19, SceneLayout::split, true, "Side by side while you type"),
                    LayoutCue(UUID::random(), 33, SceneLayout::cameraOnly, false)};
    d.cameraMoves = {CameraMove(UUID::random(), 11, CameraPlacement::bottomLeft),
                     CameraMove(UUID::random(), 26, CameraPlacement::topRight)};
    d.overlays.push_back(overlayOf(OverlayKind::title("Checkout", "in two clicks"), 0.5, 3));
    d.overlays.push_back(overlayOf(OverlayKind::blur({0.6, 0.1, 0.3, 0.1}, 14), 14, 6));
    d.redactions = {trackOf(20, 29)};
    d.silences.push_back({UUID::random(), 41.5, 2.5, false});
    d.audioTracks.push_back(AudioTrack(UUID::random(), AudioRole::voiceover,
                                       {clipOf("voice-1.m4a", 4, 0, 5), clipOf("voice-2.m4a", 22, 0, 6)}));
    d.audioTracks.push_back(AudioTrack(UUID::random(), AudioRole::music, {clipOf("music.m4a", 0, 0, 45)}));
  });
  QApplication::processEvents();
  const LaneModel& lanes = content().lanes();
  std::vector<LaneKind> kinds;
  for (const LaneRow& row : lanes.rows) kinds.push_back(row.kind);
  using K = LaneKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::video, K::camera, K::zoom, K::text, K::privacy, K::captions, K::audio,
                                  K::audio, K::audio}));
  for (const LaneRow& row : lanes.rows) EXPECT_FALSE(row.items.empty()) << row.label;
  EXPECT_FALSE(doc().zoomEvents.empty()) << "Auto Polish zoomed on the clicks";
  EXPECT_FALSE(doc().captions.cues.empty());
  testing::writeShot(*window, kShotSize, "timeline");
}

TEST_F(TimelineShots, ZoomedInWithASelectedBlockAndATrimUnderWay) {
  DemoProject p = everyLane();
  p.timeline.split(10);
  p.timeline.clips[1].speed = 2;
  p.zoomEvents = {zoomOf(9.6, 1.6)};
  openTimeline(p, kShotSize.width(), kShotSize.height());
  for (int i = 0; i < 10; ++i) timeline->zoomIn();
  ASSERT_EQ(timeline->zoomFactor(), 24);
  model->document().selection.set(EditorSelection::zoom(p.zoomEvents[0].id));
  QApplication::processEvents();
  const TimelineGeometry& g = content().lanes().geometry;
  timeline->scrollArea()->horizontalScrollBar()->setValue(static_cast<int>(g.x(9.2)));
  QApplication::processEvents();
  press(at(10, LaneKind::video) - QPointF(4, 0));
  dragTo(at(9.9, LaneKind::video));
  dragTo(at(9.8, LaneKind::video));
  ASSERT_TRUE(content().drags().trimming);
  EXPECT_EQ(content().drags().trimming->edge, ClipEdge::trailing);
  EXPECT_NEAR(content().drags().trimming->boundary, 9.8, 1e-6);
  const LaneItem* zoom = content().lanes().item(ItemKind::zoom, p.zoomEvents[0].id);
  ASSERT_TRUE(zoom);
  EXPECT_TRUE(zoom->isSelected);
  EXPECT_TRUE(content().lanes().block(*zoom)->showsHandles(true, content().drags()));
  EXPECT_GT(zoom->rect.width, 500);
  testing::writeShot(*window, kShotSize, "timeline-zoomed");
  release(at(9.8, LaneKind::video));
}

TEST_F(TimelineShots, ThePrivacySamplesCoversAndASelectedRegion) {
  static const RedactionFixture sample;
  DemoProject p = sample.project("recording.mov");
  p.name = "Privacy sample";
  const SensitiveKind kinds[] = {SensitiveKind::apiKey, SensitiveKind::email, SensitiveKind::email,
                                 SensitiveKind::secret, SensitiveKind::apiKey, SensitiveKind::secret};
  for (std::size_t i = 0; i < sample.items.size() && i < 6; ++i) {
    const RedactionFixture::Item& item = sample.items[i];
    const double mid = (item.visible.lower + item.visible.upper) / 2;
    const NormalizedRect rect = sample.normalizedSecretRect(item, mid).value_or(NormalizedRect{0.1, 0.1, 0.2, 0.04});
    p.redactions.push_back(RedactionTrack(UUID::random(), kinds[i], item.name, "hash-" + std::to_string(i),
                                          "recording.mov", item.visible.lower, item.visible.upper,
                                          {{item.visible.lower, rect}}, RedactionStyle::mask, i != 3, true));
  }
  // A cut through the middle: covers across it show on both sides.
  p.timeline.split(5);
  p.timeline.clips[1].sourceStart += 0.8;
  p.timeline.clips[1].duration -= 0.8;
  p.timeline.closeGaps();
  const Overlay region = overlayOf(OverlayKind::blur({0.5, 0.5, 0.2, 0.1}, 12), 2, 2.5);
  p.overlays.push_back(region);
  openTimeline(p, kShotSize.width(), kShotSize.height());
  model->document().selection.set(EditorSelection::overlay(region.id));
  QApplication::processEvents();
  const LaneRow* privacy = content().lanes().row(LaneKind::privacy);
  ASSERT_TRUE(privacy);
  int bars = 0;
  for (const LaneItem& item : privacy->items) bars += item.kind == ItemKind::redactionBar;
  EXPECT_GT(bars, 6) << "a cover across the cut shows on both sides";
  const LaneItem* selected = content().lanes().item(ItemKind::region, region.id);
  ASSERT_TRUE(selected);
  EXPECT_TRUE(selected->isSelected);
  testing::writeShot(*window, kShotSize, "timeline-privacy");
}

// Lanes scrolled up pass under the ruler, which stays at the top of the view: what it covers is not
// hit, and a click there seeks as the ruler's background does.
TEST_F(TimelineShots, TheRulerStaysInViewWhileTheLanesScrollUnderIt) {
  DemoProject p = everyLane();
  openTimeline(p, kShotSize.width(), 220);
  const LaneRow* zoomRow = content().lanes().row(LaneKind::zoom);
  ASSERT_TRUE(zoomRow);
  QScrollBar* vertical = timeline->scrollArea()->verticalScrollBar();
  ASSERT_GT(vertical->maximum(), 0) << "the lanes must be taller than the view";
  const int shift = static_cast<int>(zoomRow->top) - 2;
  vertical->setValue(shift);
  QApplication::processEvents();
  ASSERT_EQ(content().rulerShift(), shift);
  const QPointF underRuler(content().lanes().geometry.x(3), zoomRow->top + 13);
  press(underRuler);
  release(underRuler);
  EXPECT_EQ(*model->document().selection, EditorSelection::none()) << "the zoom lies under the ruler";
  EXPECT_NEAR(preview->time(), 3, 0.05) << "a click on the ruler seeks";
  testing::writeShot(*window, {kShotSize.width(), 220}, "timeline-scrolled");

  vertical->setValue(0);
  QApplication::processEvents();
  EXPECT_EQ(content().rulerShift(), 0);
  press(underRuler);
  release(underRuler);
  EXPECT_EQ(*model->document().selection, EditorSelection::zoom(doc().zoomEvents[0].id))
      << "back in view, the zoom is hit";
}

// Five seconds: half-second ticks, the last at the very end, its label kept inside the ruler.
TEST_F(TimelineShots, AShortRecordingsRulerKeepsItsLastLabel) {
  DemoProject p = recording();
  p.timeline = Timeline("recording.mov", 5);
  p.metadata.duration = 5;
  p.metadata.clicks = {ClickEvent(UUID::random(), 3.0, UnitPoint2{0.4, 0.55}, MouseButton::left)};
  p.metadata.keystrokes = {};
  p.assetDurations["recording.mov"] = 5;
  p.audioTracks.clear();
  p.transcript.reset();
  openTimeline(p, kShotSize.width(), kShotSize.height());
  QApplication::processEvents();
  const TimelineGeometry& g = content().lanes().geometry;
  ASSERT_EQ(TimelineGeometry::tickStep(g.pixelsPerSecond()), 0.5);
  ASSERT_EQ(g.ticks().back(), 5);
  const auto last = g.tickLabelX(5, 40, g.x(4.5) + 40);
  ASSERT_TRUE(last);
  EXPECT_LE(*last + 40, g.contentWidth());
  testing::writeShot(*window, kShotSize, "timeline-short");
}

TEST_F(TimelineShots, TheCameraLanesPopover) {
  DemoProject p = everyLane();
  openTimeline(p, kShotSize.width(), kShotSize.height());
  press(at(8.5, LaneKind::camera, 3));
  release(at(8.5, LaneKind::camera, 3));
  ShotPickerPopup* popup = content().shotPicker();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->picker().reason, "Speaking");
  EXPECT_TRUE(popup->picker().rows[1].isCurrent);
  const LaneItem* shot = content().lanes().item(ItemKind::shot, p.layoutCues[0].id);
  ASSERT_TRUE(shot);
  EXPECT_TRUE(shot->isSelected) << "selected while its popover is open";
  QApplication::processEvents();
  writeWithPopup("timeline-camera-popover");
  popup->close();
}

}  // namespace vx::timeline_shots_tests
