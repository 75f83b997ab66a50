#pragma once
// The timeline's scrolled content: one painted widget laid out at the whole duration's width. It
// hit-tests the lane model for the pointer, runs each gesture (press, travel past its threshold,
// changes, release; a press that never travels is the item's click), shows help texts and context
// menus, and repaints only what changed: during playback just the old and the new playhead strip.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/Timeline/HoverScrub.h"
#include "app/Timeline/LaneModel.h"
#include "app/Timeline/LaneReuse.h"
#include "app/Timeline/SubpixelPictures.h"
#include "app/Timeline/TimelineAction.h"
#include "app/Timeline/TimelineCursor.h"
#include "app/Timeline/TimelineGestures.h"
#include "appmodel/Observable.h"

class QMenu;

namespace vx {

class AppModel;
class EditorPreview;
class ShotPickerPopup;
struct MenuEntry;

class TimelineContent final : public QWidget {
  Q_OBJECT

 public:
  TimelineContent(AppModel& model, EditorPreview& preview, QWidget* parent = nullptr);
  ~TimelineContent() override;

  // The width of the timeline area and the zoom; lays the content out again.
  void setArea(double width, double zoomFactor);
  // Where the visible area begins (the horizontal scroll): the label column stays there.
  void setLabelLeft(double x);
  double labelLeft() const { return labelLeft_; }
  // Where the visible area begins vertically: the ruler stays there.
  void setRulerShift(double y);
  double rulerShift() const { return rulerShift_; }

  const LaneModel& lanes() const;
  const TimelineDrags& drags() const { return drags_; }
  const HoverScrub& scrub() const { return scrub_; }
  TimelineCursor currentCursor() const { return cursor_; }
  double playheadX() const { return playheadX_; }

  // Told when the lanes' filled height (LaneModel::filledHeight) changes with the document.
  std::function<void()> onFilledHeightChange;
  // Carries out an action at the preview's time and applies what it asks of the preview.
  void perform(const TimelineAction& action);

  // The context menu at a content point, built but not shown (none where no item has one).
  std::unique_ptr<QMenu> contextMenuAt(QPoint point);
  // The shot picker, while open.
  ShotPickerPopup* shotPicker() const;
  // The rectangles of every paint since the last call (tests).
  std::vector<QRect> takePaintedRects() { return std::exchange(painted_, {}); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;

 private:
  using Gesture = TimelineGestures::Gesture;
  struct Press {
    QPointF origin;
    Gesture gesture = Gesture::background;
    bool started = false;
    LaneHit hit;
    LaneItem item;
    std::optional<MovableBlock> block;
    // The audio track of the row pressed.
    std::optional<UUID> track;
  };
  // What the pointer rests over, kept as values: the lanes it was found in may be rebuilt.
  struct Hovered {
    ItemKind kind = ItemKind::clip;
    HitPart part = HitPart::body;
  };

  const DemoProject* project() const;
  void invalidateLanes();
  // Builds lanes_ (with `reuse`, keeping the unchanged rows of the build before) and notes its inputs.
  void buildLanes(LaneReuse* reuse) const;
  void relayout();
  // Repaints all but the label column.
  void updateBesideLabels();
  void apply(const ScrubEffect& effect);
  void apply(const PreviewRequest& request);
  void hover(QPointF point);
  void updateHover(QPointF point);
  double lanesX(double x) const;
  void changeGesture(QPointF point);
  void endGesture();
  void setHoveredBlock(std::optional<UUID> id);
  void refreshCursor();
  void followPlayhead(double time);
  void openShotPicker(const UUID& shotID);
  void fillMenu(QMenu& menu, const std::vector<MenuEntry>& entries);
  bool pressAccessory(QPointF point);
  // The item under a point; none under the ruler, which covers the lanes scrolled beneath it.
  std::optional<LaneHit> hitAt(QPointF point, HitPurpose purpose) const;
  bool underRuler(QPointF point) const;

  AppModel& model_;
  EditorPreview& preview_;
  double areaWidth_ = 0;
  double zoomFactor_ = 1;
  TimelineGeometry geometry_;
  mutable std::optional<LaneModel> lanes_;
  // What lanes_ was built from, for the next build after an edit to keep the rows it did not touch.
  mutable std::optional<LaneInputs> builtFrom_;
  TimelineDrags drags_;
  HoverScrub scrub_;
  std::optional<Press> press_;
  std::optional<Hovered> hovered_;
  TimelineCursor cursor_ = TimelineCursor::arrow;
  double playheadX_ = TimelineGeometry::kGutter;
  double labelLeft_ = 0;
  double rulerShift_ = 0;
  double filledHeight_ = 0;
  QPointer<ShotPickerPopup> picker_;
  std::vector<QRect> painted_;
  // The markers' pictures, kept while the lanes move by fractions of a point from edit to edit.
  SubpixelPictures keptPictures_;
  std::vector<Subscription> subscriptions_;
};

}  // namespace vx
