// The timeline widget over a real application model and preview controller on the offscreen
// platform: drags, clicks, menus, the popover, the header, cursors and what a playback repaints.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app/DesignSystem/StyledButton.h"
#include "app/Model/PlayheadTime.h"
#include "app/Timeline/ShotPickerPopup.h"
#include "app/Timeline/TimelineBlocks.h"
#include "app/Timeline/TimelineHeader.h"
#include "app/Timeline/TimelinePainter.h"
#include "appmodel/OpenDocument.h"
#include "tests/app/Timeline/TimelineWidgetFixture.h"

namespace vx::timeline_view_tests {

using namespace timeline_fixtures;

class TimelineViewTest : public TimelineWidgetFixture {
 protected:
  QAction* findAction(QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
      if (action->text() == title) return action;
      if (action->menu()) {
        if (QAction* inner = findAction(*action->menu(), title)) return inner;
      }
    }
    return nullptr;
  }
  // Triggers the context-menu entry `title` of the item at `point`; false when there is none.
  bool choose(QPointF point, const QString& title) {
    const std::unique_ptr<QMenu> menu = content().contextMenuAt(point.toPoint());
    if (!menu) return false;
    QAction* action = findAction(*menu, title);
    if (!action || !action->isEnabled()) return false;
    action->trigger();
    return true;
  }
};

TEST_F(TimelineViewTest, LaysOutTheLanesAtTheAreasWidth) {
  openTimeline(everyLane());
  const double viewport = timeline->scrollArea()->viewport()->width();
  EXPECT_EQ(content().lanes().geometry.available, viewport - 88);
  EXPECT_NEAR(content().lanes().geometry.pixelsPerSecond(), (viewport - 200) / 20, 1e-9);
  EXPECT_EQ(content().width(), static_cast<int>(std::ceil(viewport - 88)));
  EXPECT_EQ(content().lanes().rows.size(), 10u);
  timeline->header()->zoomInButton()->click();
  EXPECT_NEAR(timeline->zoomFactor(), 1.4, 1e-12);
  EXPECT_GT(content().width(), viewport);
  timeline->header()->zoomOutButton()->click();
  timeline->header()->zoomOutButton()->click();
  EXPECT_EQ(timeline->zoomFactor(), 1);
}

TEST_F(TimelineViewTest, AZoomByTheButtonsKeepsThePlayheadInView) {
  openTimeline(everyLane());
  preview->seek(15);
  QScrollBar* bar = timeline->scrollArea()->horizontalScrollBar();
  const double viewport = timeline->scrollArea()->viewport()->width();
  for (int i = 0; i < 4; ++i) timeline->header()->zoomInButton()->click();
  QApplication::processEvents();
  ASSERT_GT(content().width(), 3 * viewport);
  EXPECT_NEAR(bar->value() + 88 + (viewport - 88) / 2, content().playheadX(), 1) << "centred in the lanes";
  preview->seek(19.9);
  timeline->header()->zoomInButton()->click();
  EXPECT_NEAR(bar->value(), bar->maximum(), 1) << "near the end the content's end stops the scroll";
  EXPECT_LT(content().playheadX(), bar->value() + viewport);
  for (int i = 0; i < 5; ++i) timeline->header()->zoomInButton()->click();
  ASSERT_EQ(timeline->zoomFactor(), 24);
  bar->setValue(100);
  timeline->header()->zoomInButton()->click();
  EXPECT_EQ(bar->value(), 100) << "a press past the deepest zoom leaves the view alone";
  for (int i = 0; i < 10; ++i) timeline->header()->zoomOutButton()->click();
  EXPECT_EQ(timeline->zoomFactor(), 1);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(TimelineViewTest, AZoomDroppedOnAnotherLandsBesideItAsOneUndoStep) {
  DemoProject p = everyLane();
  p.zoomEvents.push_back(zoomOf(8, 2));
  openTimeline(p);
  const UUID id = p.zoomEvents[0].id;
  const std::size_t before = undoSteps();
  drag(at(3.5, LaneKind::zoom), at(8.5, LaneKind::zoom));
  EXPECT_EQ(undoSteps(), before + 1);
  ASSERT_EQ(doc().zoomEvents.size(), 2u);
  EXPECT_EQ(doc().zoomEvents[0].id, id);
  EXPECT_NEAR(doc().zoomEvents[0].start, 4.98, 1e-9) << "just before the other, 0.02 s away";
  EXPECT_FALSE(doc().zoomEvents[0].isAutomatic) << "a moved zoom is the user's";
  EXPECT_FALSE(content().drags().moving);
  model->document().undo();
  EXPECT_EQ(doc().zoomEvents[0].start, 2);
  EXPECT_TRUE(doc().zoomEvents[0].isAutomatic);
}

TEST_F(TimelineViewTest, ACutDraggedPastAnotherLandsBeyondIt) {
  openTimeline(everyLane());
  const UUID cue = doc().layoutCues[0].id;
  const std::size_t before = undoSteps();
  press(at(5, LaneKind::camera));
  dragTo(at(8, LaneKind::camera));
  ASSERT_TRUE(content().drags().cutDrag);
  EXPECT_EQ(content().drags().cutDrag->time, 8);
  EXPECT_EQ(content().currentCursor(), TimelineCursor::resizeLeftRight);
  EXPECT_EQ(doc().layoutCues[0].time, 5) << "nothing changes before the drop";
  dragTo(at(12.4, LaneKind::camera));
  release(at(12.4, LaneKind::camera));
  EXPECT_EQ(undoSteps(), before + 1);
  const auto moved = std::find_if(doc().layoutCues.begin(), doc().layoutCues.end(),
                                  [&](const LayoutCue& c) { return c.id == cue; });
  ASSERT_NE(moved, doc().layoutCues.end());
  EXPECT_NEAR(moved->time, 12.6, 1e-9);
  EXPECT_FALSE(moved->isAutomatic);
  model->document().undo();
  EXPECT_EQ(doc().layoutCues[0].id, cue);
  EXPECT_EQ(doc().layoutCues[0].time, 5);
  EXPECT_TRUE(doc().layoutCues[0].isAutomatic);
  EXPECT_EQ(doc().layoutCues[0].reason, "Speaking");
}

TEST_F(TimelineViewTest, APressWithoutTravelSelects) {
  openTimeline(everyLane());
  const std::size_t before = undoSteps();
  const QPointF zoom = at(3.5, LaneKind::zoom);
  press(zoom);
  dragTo(zoom + QPointF(1, 0));
  release(zoom + QPointF(1, 0));
  EXPECT_EQ(*model->document().selection, EditorSelection::zoom(doc().zoomEvents[0].id));
  EXPECT_EQ(doc().zoomEvents[0].start, 2) << "under 2 points is a click";
  EXPECT_EQ(undoSteps(), before);

  press(at(10, LaneKind::video));
  release(at(10, LaneKind::video));
  EXPECT_EQ(*model->document().selection, EditorSelection::clip(doc().timeline.clips[0].id));
  press(at(0.8, LaneKind::captions));
  release(at(0.8, LaneKind::captions));
  EXPECT_EQ(*model->document().selection, EditorSelection::captions());
  EXPECT_EQ(undoSteps(), before);
}

TEST_F(TimelineViewTest, HandlesShowWhileHoveredOrSelectedAndHideWhileMoved) {
  openTimeline(everyLane());
  const UUID title = doc().overlays[0].id;
  const auto handles = [&] {
    const LaneItem* item = content().lanes().item(ItemKind::overlay, title);
    return content().lanes().block(*item)->showsHandles(item->isSelected, content().drags());
  };
  EXPECT_FALSE(handles());
  hoverAt(at(2, LaneKind::text));
  EXPECT_EQ(content().drags().hoveredBlock, title);
  EXPECT_TRUE(handles());
  hoverAt(at(15, LaneKind::text));
  EXPECT_FALSE(content().drags().hoveredBlock);
  EXPECT_FALSE(handles());
  model->document().selection.set(EditorSelection::overlay(title));
  EXPECT_TRUE(handles());
  press(at(2, LaneKind::text));
  dragTo(at(2.5, LaneKind::text));
  EXPECT_FALSE(handles()) << "hidden while moved";
  release(at(2.5, LaneKind::text));
  EXPECT_TRUE(handles());
  EXPECT_FALSE(doc().overlays[0].isAutomatic) << "a moved overlay is the user's";
}

TEST_F(TimelineViewTest, TheCursorFollowsEverySequenceWithoutAnOverride) {
  openTimeline(everyLane());
  const auto check = [&](TimelineCursor expected, Qt::CursorShape shape, const char* step) {
    EXPECT_EQ(content().currentCursor(), expected) << step;
    EXPECT_EQ(content().cursor().shape(), shape) << step;
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << step;
  };
  check(TimelineCursor::arrow, Qt::ArrowCursor, "at first");
  hoverAt(at(3.5, LaneKind::zoom));
  check(TimelineCursor::openHand, Qt::OpenHandCursor, "over a block");
  hoverAt(at(4.95, LaneKind::zoom));
  check(TimelineCursor::resizeLeftRight, Qt::SizeHorCursor, "over its end");
  press(at(3.5, LaneKind::zoom));
  dragTo(at(4.5, LaneKind::zoom));
  check(TimelineCursor::closedHand, Qt::ClosedHandCursor, "moving");
  release(at(4.5, LaneKind::zoom));
  check(TimelineCursor::openHand, Qt::OpenHandCursor, "dropped under the pointer");
  hoverAt(at(8, LaneKind::camera));
  check(TimelineCursor::resizeLeftRight, Qt::SizeHorCursor, "over a marker");
  hoverAt(at(10, LaneKind::video));
  check(TimelineCursor::arrow, Qt::ArrowCursor, "over a clip");
  hoverAt(at(19.95, LaneKind::video));
  check(TimelineCursor::resizeLeftRight, Qt::SizeHorCursor, "over a trim handle");
  leave();
  check(TimelineCursor::arrow, Qt::ArrowCursor, "gone");
}

TEST_F(TimelineViewTest, ATrimIsOneEditWhenItEnds) {
  openTimeline(everyLane());
  const std::size_t before = undoSteps();
  press(at(19.95, LaneKind::video));
  dragTo(at(16, LaneKind::video));
  ASSERT_TRUE(content().drags().trimming);
  EXPECT_EQ(doc().timeline.duration(), 20);
  dragTo(at(15, LaneKind::video));
  release(at(15, LaneKind::video));
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_NEAR(doc().timeline.duration(), 15, 1e-9);
  press(at(10, LaneKind::video));
  release(at(10, LaneKind::video));
  EXPECT_EQ(undoSteps(), before + 1);
}

TEST_F(TimelineViewTest, AfterATrimTheHoverTimeIsWithinTheNewLength) {
  openTimeline(everyLane());
  hoverAt(at(19.95, LaneKind::video));
  press(at(19.95, LaneKind::video));
  dragTo(at(16, LaneKind::video));
  dragTo(at(15, LaneKind::video));
  release(at(15, LaneKind::video));
  ASSERT_NEAR(doc().timeline.duration(), 15, 1e-9);
  const double end = PlayheadTime::playhead(doc(), 15);
  ASSERT_TRUE(content().scrub().hoverTime());
  EXPECT_LE(*content().scrub().hoverTime(), 15 + 1e-9);
  EXPECT_LE(preview->time(), end + 1e-9) << "the pointer has not moved since the release";
}

TEST_F(TimelineViewTest, AudioClipsOfASecondMusicTrackMoveAndEachCommitRefreshesTheSoundOnce) {
  openTimeline(everyLane());
  const std::size_t before = undoSteps();
  drag(atRow(5, 9), atRow(8, 9));
  EXPECT_EQ(undoSteps(), before + 1);
  EXPECT_NEAR(doc().audioTracks[3].clips[0].start, 5, 1e-9) << "the second music track's own clip";
  EXPECT_EQ(doc().audioTracks[2].clips[0].start, 0);
  EXPECT_EQ(timers.audioRefreshes, 1);

  // The voiceover's file is 4 s long: its end can come earlier, never later.
  press(atRow(7.94, 7));
  dragTo(atRow(6.44, 7));
  release(atRow(6.44, 7));
  EXPECT_EQ(undoSteps(), before + 2);
  EXPECT_NEAR(doc().audioTracks[1].clips[0].duration, 2.5, 1e-9);
  EXPECT_EQ(timers.audioRefreshes, 2);
  drag(atRow(6.44, 7), atRow(9, 7));
  EXPECT_NEAR(doc().audioTracks[1].clips[0].duration, 4, 1e-9);
  EXPECT_EQ(timers.audioRefreshes, 3);

  press(atRow(10, 6));
  release(atRow(10, 6));
  EXPECT_EQ(*model->document().selection, EditorSelection::audio()) << "the microphone only selects";
  EXPECT_EQ(timers.audioRefreshes, 3);
}

TEST_F(TimelineViewTest, EachMenuActionIsOneUndoStepAndAnUnchangedOneNone) {
  openTimeline(everyLane());
  std::size_t steps = undoSteps();
  ASSERT_TRUE(choose(at(10, LaneKind::video), "Mute this clip"));
  EXPECT_TRUE(doc().timeline.clips[0].isMuted);
  EXPECT_EQ(undoSteps(), ++steps);
  ASSERT_TRUE(choose(at(10, LaneKind::video), "Normal"));
  EXPECT_EQ(undoSteps(), steps) << "the current speed";
  ASSERT_TRUE(choose(at(10, LaneKind::video), "2×"));
  EXPECT_EQ(doc().timeline.clips[0].speed, 2);
  EXPECT_EQ(undoSteps(), ++steps);
  ASSERT_TRUE(choose(at(doc().cameraMoves[0].time, LaneKind::camera), "Top Left")) << "all at half the length now";
  EXPECT_EQ(doc().cameraMoves[0].placement, CameraPlacement::topLeft);
  EXPECT_FALSE(doc().cameraMoves[0].isAutomatic);
  EXPECT_EQ(undoSteps(), ++steps);
  ASSERT_TRUE(choose(at(1, LaneKind::camera, 3), "Clear director shots"));
  EXPECT_TRUE(doc().layoutCues.empty());
  EXPECT_EQ(undoSteps(), ++steps);
  model->document().selection.set(EditorSelection::zoom(doc().zoomEvents[0].id));
  ASSERT_TRUE(choose(at(doc().zoomEvents[0].start + 0.5, LaneKind::zoom), "Delete zoom"));
  EXPECT_TRUE(doc().zoomEvents.empty());
  EXPECT_EQ(*model->document().selection, EditorSelection::none());
  EXPECT_EQ(undoSteps(), ++steps);
  model->document().selection.set(EditorSelection::overlay(doc().overlays[1].id));
  ASSERT_TRUE(choose(at(doc().overlays[1].start + 0.5, LaneKind::privacy, 3), "Delete blur"));
  EXPECT_EQ(doc().overlays.size(), 1u);
  EXPECT_EQ(*model->document().selection, EditorSelection::none());
  EXPECT_EQ(undoSteps(), ++steps);
  EXPECT_FALSE(content().contextMenuAt(at(1, LaneKind::captions).toPoint())) << "captions have no menu";
}

TEST_F(TimelineViewTest, ThePopoverPicksAScene) {
  openTimeline(everyLane());
  std::size_t steps = undoSteps();
  press(at(8.5, LaneKind::camera, 3));
  release(at(8.5, LaneKind::camera, 3));
  ShotPickerPopup* picker = content().shotPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->width(), 190);
  EXPECT_TRUE(picker->windowFlags() & Qt::Popup);
  EXPECT_EQ(content().drags().shotMenu, doc().layoutCues[0].id);
  ASSERT_EQ(picker->rows().size(), 4u);
  picker->rows()[1]->click();  // its own scene: the automatic shot becomes hand-made
  QApplication::processEvents();
  EXPECT_FALSE(content().drags().shotMenu);
  EXPECT_EQ(undoSteps(), ++steps);
  EXPECT_FALSE(doc().layoutCues[0].isAutomatic);
  EXPECT_FALSE(doc().layoutCues[0].reason);

  press(at(8.5, LaneKind::camera, 3));
  release(at(8.5, LaneKind::camera, 3));
  ASSERT_TRUE(content().shotPicker());
  content().shotPicker()->rows()[1]->click();
  EXPECT_EQ(undoSteps(), steps) << "the current scene of a hand-made shot";
  press(at(8.5, LaneKind::camera, 3));
  release(at(8.5, LaneKind::camera, 3));
  content().shotPicker()->rows()[3]->click();
  EXPECT_EQ(doc().layoutCues[0].scene, SceneLayout::cameraOnly);
  EXPECT_EQ(undoSteps(), ++steps);
}

TEST_F(TimelineViewTest, PinSplitAndClicksUseThePlayheadsTimelineTime) {
  DemoProject p = everyLane();
  p.intro = introOf(2);
  openTimeline(p);
  std::size_t steps = undoSteps();
  preview->seek(5);
  timeline->header()->splitButton()->click();
  EXPECT_EQ(undoSteps(), ++steps);
  ASSERT_EQ(doc().timeline.clips.size(), 2u);
  EXPECT_NEAR(doc().timeline.clips[1].start, 3, 1e-9) << "split at 3 s: playhead 5 less the intro";

  press(at(4, LaneKind::text));
  release(at(4, LaneKind::text));
  EXPECT_NEAR(preview->time(), 6, 1e-9) << "timeline 4 s is playhead 6 s";
  press(at(10, LaneKind::video));
  release(at(10, LaneKind::video));
  EXPECT_NEAR(preview->time(), 6, 1e-9) << "a clip's click selects and seeks nothing";
  leave();
  EXPECT_NEAR(preview->time(), 6, 1e-9) << "a click keeps its time";

  // A point, not the row: the edit rebuilds the lanes.
  const QPointF pin = TimelinePainter::pinButton(*content().lanes().row(LaneKind::camera)).center();
  press(pin);
  release(pin);
  EXPECT_EQ(undoSteps(), ++steps);
  ASSERT_EQ(doc().cameraMoves.size(), 2u);
  EXPECT_NEAR(doc().cameraMoves[0].time, 4, 1e-9);

  press(at(8, LaneKind::camera));
  release(at(8, LaneKind::camera));
  EXPECT_NEAR(preview->time(), 10, 1e-9) << "a marker click shows its move";
  EXPECT_EQ(undoSteps(), steps);

  preview->seek(9);  // timeline 7: inside the blur region 6–9
  press(at(8, LaneKind::privacy, 3));
  release(at(8, LaneKind::privacy, 3));
  EXPECT_EQ(*model->document().selection, EditorSelection::overlay(doc().overlays[1].id));
  EXPECT_NEAR(preview->time(), 9, 1e-9) << "already inside the region";
  preview->seek(2);
  press(at(8, LaneKind::privacy, 3));
  release(at(8, LaneKind::privacy, 3));
  EXPECT_NEAR(preview->time(), 8.1, 1e-9) << "0.1 s into the region, shifted by the intro";
  press(at(11, LaneKind::privacy, 19));
  release(at(11, LaneKind::privacy, 19));
  EXPECT_EQ(*model->document().selection, EditorSelection::redaction(doc().redactions[0].id));
  EXPECT_NEAR(preview->time(), 12.1, 1e-9) << "a bar at timeline 10";

  const std::size_t zooms = doc().zoomEvents.size();
  preview->seek(17);
  timeline->header()->addZoomButton()->click();
  ASSERT_EQ(doc().zoomEvents.size(), zooms + 1);
  EXPECT_EQ(undoSteps(), ++steps);
  const auto added = std::find_if(doc().zoomEvents.begin(), doc().zoomEvents.end(),
                                  [](const ZoomEvent& z) { return !z.isAutomatic; });
  ASSERT_NE(added, doc().zoomEvents.end());
  EXPECT_NEAR(added->start, 15, 1e-9);
}

// The pixels in which `shown` (the content before an edit) with the edit's repaints drawn over it
// differs from a whole paint of the content now.
int differingFromAWholePaint(TimelineContent& content, QImage shown, const std::vector<QRect>& painted) {
  {
    QPainter onShown(&shown);
    for (const QRect& rect : painted) content.render(&onShown, rect.topLeft(), QRegion(rect));
  }
  const QImage whole = content.grab().toImage();
  if (shown.size() != whole.size()) return -1;
  int differing = 0;
  for (int y = 0; y < whole.height(); ++y) {
    for (int x = 0; x < whole.width(); ++x) differing += shown.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
  }
  return differing;
}

// A split repaints a part of the lanes, and what it paints there is what a whole paint shows.
TEST_F(TimelineViewTest, AnEditRepaintsWhatItChangedAsAWholePaintDrawsIt) {
  openTimeline(everyLane());
  preview->seek(5);
  QApplication::processEvents();
  const QImage shown = content().grab().toImage();
  content().takePaintedRects();
  timeline->header()->splitButton()->click();
  ASSERT_EQ(doc().timeline.clips.size(), 2u);
  QApplication::processEvents();
  const std::vector<QRect> painted = content().takePaintedRects();
  ASSERT_FALSE(painted.empty());
  double area = 0;
  for (const QRect& rect : painted) area += static_cast<double>(rect.width()) * rect.height();
  EXPECT_LT(area, 0.25 * content().width() * content().height());
  EXPECT_EQ(differingFromAWholePaint(content(), shown, painted), 0);
}

// A trim changes the length the lanes fit, so every item moves, but not the rows' names: all of
// the content but the label column is repainted, and then shows what a whole paint draws.
TEST_F(TimelineViewTest, AnEditThatRescalesTheLanesRepaintsAllButTheLabels) {
  openTimeline(everyLane());
  QApplication::processEvents();
  const QImage shown = content().grab().toImage();
  content().takePaintedRects();
  const VideoClip clip = doc().timeline.clips.front();
  const double length = content().lanes().geometry.duration;
  content().perform(TimelineActionKinds::TrimClip{TrimDrag{clip.id, ClipEdge::trailing, clip.end() - 2}});
  ASSERT_LT(content().lanes().geometry.duration, length);
  QApplication::processEvents();
  const std::vector<QRect> painted = content().takePaintedRects();
  ASSERT_FALSE(painted.empty());
  int right = 0;
  for (const QRect& rect : painted) {
    EXPECT_GE(rect.left(), TimelineGeometry::kGutter) << "the label column";
    right = std::max(right, rect.right() + 1);
  }
  EXPECT_EQ(right, content().width());
  EXPECT_EQ(differingFromAWholePaint(content(), shown, painted), 0);

  // Rows that come or go move the names below them: the whole content is repainted.
  model->document().edit("Captions", [](DemoProject& p) { p.captions.cues.mutate().clear(); });
  QApplication::processEvents();
  const std::vector<QRect> whole = content().takePaintedRects();
  ASSERT_FALSE(whole.empty());
  EXPECT_EQ(std::min_element(whole.begin(), whole.end(), [](const QRect& a, const QRect& b) {
              return a.left() < b.left();
            })->left(),
            0);
}

TEST_F(TimelineViewTest, PlaybackRepaintsOnlyThePlayheadStrips) {
  openTimeline(everyLane());
  QApplication::processEvents();
  content().takePaintedRects();
  preview->play();
  ASSERT_TRUE(preview->isPlaying());
  for (int i = 0; i < 30; ++i) {
    clock.advanceSeconds(1.0 / 60);
    timers.fireDue();
    main.runPending();
    QApplication::processEvents();
  }
  preview->pause();
  EXPECT_GT(preview->time(), 0.3);
  const std::vector<QRect> painted = content().takePaintedRects();
  ASSERT_FALSE(painted.empty());
  for (const QRect& rect : painted) {
    EXPECT_LE(rect.width(), PlayheadLine::strip(0, 1).width() * 2) << rect.x() << " " << rect.width();
    EXPECT_EQ(rect.height(), content().height());
  }
  EXPECT_NEAR(content().playheadX(), content().lanes().geometry.x(preview->time()), 1e-9);
}

TEST_F(TimelineViewTest, AStripRepaintedAcrossALabelDrawsWhatAFullPaintDraws) {
  openTimeline(everyLane());
  QApplication::processEvents();
  const QImage full = content().grab().toImage();
  QImage strips = full.copy();
  strips.fill(Qt::magenta);
  {
    // Every column painted on its own, as the playhead's strips are while it passes the blocks.
    QPainter painter(&strips);
    const int width = PlayheadLine::strip(0, 1).width();
    for (int x = 0; x < content().width(); x += width) {
      const QRect strip(x, 0, width, content().height());
      content().render(&painter, strip.topLeft(), QRegion(strip), QWidget::DrawChildren);
    }
  }
  ASSERT_EQ(strips.size(), full.size());
  // Antialiased edges cut by a strip may round a shade apart; a label drawn anew is far off.
  const auto apart = [](QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
  };
  int differing = 0;
  for (int y = 0; y < full.height(); ++y) {
    for (int x = 0; x < full.width(); ++x) differing += apart(full.pixel(x, y), strips.pixel(x, y)) > 2;
  }
  EXPECT_EQ(differing, 0) << "the labels were drawn anew in each strip";
}

TEST_F(TimelineViewTest, HoverThenLeaveRestoresThePlayhead) {
  openTimeline(everyLane());
  preview->seek(3);
  hoverAt(at(10, LaneKind::zoom));
  EXPECT_NEAR(preview->time(), 10, 1e-9);
  EXPECT_TRUE(preview->isScrubbing());
  hoverAt(at(12, LaneKind::text));
  leave();
  EXPECT_NEAR(preview->time(), 3, 1e-9);
  EXPECT_FALSE(preview->isScrubbing());
}

// A clip's own click wins over the background's seek: it selects the clip and leaves the
// playhead where it rested, while a marker's click, which seeks, keeps its move.
TEST_F(TimelineViewTest, OnlyAnItemWhoseClickSeeksMovesThePlayheadForGood) {
  openTimeline(everyLane());
  preview->seek(3);
  hoverAt(at(10, LaneKind::video));
  press(at(10, LaneKind::video));
  release(at(10, LaneKind::video));
  EXPECT_EQ(*model->document().selection, EditorSelection::clip(doc().timeline.clips[0].id));
  hoverAt(at(10.5, LaneKind::zoom));
  leave();
  EXPECT_NEAR(preview->time(), 3, 1e-9) << "the clip's click kept the hovered moment";

  hoverAt(at(12, LaneKind::camera));
  press(at(8, LaneKind::camera));
  release(at(8, LaneKind::camera));
  EXPECT_NEAR(preview->time(), 8, 1e-9);
  leave();
  EXPECT_NEAR(preview->time(), 8, 1e-9)
      << "leaving went back to where hovering began, not to the marker's move";
}

TEST_F(TimelineViewTest, AnItemUndoneFromUnderADragChangesNothingWhenDropped) {
  DemoProject p = everyLane();
  p.zoomEvents.clear();
  openTimeline(p);
  ASSERT_TRUE(model->addZoom(ZoomKind::manual, 2));
  const std::size_t steps = undoSteps();
  press(at(2.5, LaneKind::zoom));
  dragTo(at(4, LaneKind::zoom));
  ASSERT_TRUE(content().drags().moving);
  model->document().undo();
  dragTo(at(6, LaneKind::zoom));
  release(at(6, LaneKind::zoom));
  EXPECT_TRUE(doc().zoomEvents.empty());
  EXPECT_EQ(undoSteps(), steps - 1) << "the drop of a zoom that is gone records nothing";
  EXPECT_FALSE(content().drags().anyGesture());
  EXPECT_EQ(content().cursor().shape(), Qt::ArrowCursor);

  // A click whose item went away under the held button selects nothing.
  model->document().redo();
  model->document().selection.set(EditorSelection::none());
  press(at(2.5, LaneKind::zoom));
  model->document().undo();
  release(at(2.5, LaneKind::zoom));
  EXPECT_EQ(*model->document().selection, EditorSelection::none());
}

}  // namespace vx::timeline_view_tests
