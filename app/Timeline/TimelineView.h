#pragma once
// The editor window's timeline: the header bar over a scroll area on both axes that holds the
// painted lanes. It keeps the timeline zoom; the lanes' gestures live in TimelineContent.

#include <QWidget>
#include <functional>

#include "app/Timeline/TimelineDrags.h"

class QScrollArea;

namespace vx {

class AppModel;
class EditorPreview;
class TimelineContent;
class TimelineHeader;

class TimelineView final : public QWidget {
  Q_OBJECT

 public:
  // The drag records the lanes share, by the names the lanes use.
  using TrimDrag = vx::TrimDrag;
  using MoveDrag = vx::MoveDrag;
  using TrimBlock = vx::TrimBlock;
  using CutDrag = vx::CutDrag;

  TimelineView(AppModel& model, EditorPreview& preview, QWidget* parent = nullptr);

  double zoomFactor() const { return zoomFactor_; }
  void zoomIn();
  void zoomOut();

  // The height that shows the header and every lane that holds something, down to the last
  // (LaneModel::filledHeight), with the horizontal scroll bar while zoomed in.
  double wantedHeight() const;
  // Told when wantedHeight changes with the document.
  std::function<void()> onWantedHeightChange;

  TimelineHeader* header() const { return header_; }
  QScrollArea* scrollArea() const { return scroll_; }
  TimelineContent* content() const { return content_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOut();
  // A zoom by the buttons, keeping the playhead in view.
  void zoomTo(double zoomFactor);

  double zoomFactor_ = 1;
  TimelineHeader* header_;
  QScrollArea* scroll_;
  TimelineContent* content_;
};

}  // namespace vx
