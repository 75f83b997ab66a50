#pragma once
// Picking an area: drawn with a drag, moved by dragging inside it, resized by its eight handles,
// held to the aspect lock; with its size readout, start card and the aspect bar.

#include <optional>

#include "app/Recorder/AreaPickerState.h"
#include "app/Recorder/SelectionOverlay.h"

namespace vx {

class AspectBar;
class SizeReadout;
class StartCard;

class AreaPicker final : public PickerView {
  Q_OBJECT

 public:
  AreaPicker(ScreenInfo screen, PickingActions actions, QWidget* parent = nullptr);
  void setState(const PickingState& state) override;
  const AreaPickerView& view() const { return view_; }
  const std::optional<DragKind>& drag() const { return drag_; }
  StartCard* card() const { return card_; }
  AspectBar* aspectBar() const { return bar_; }
  SizeReadout* readout() const { return readout_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  void refresh();
  QRegion marks(const AreaPickerView& view) const;

  const ScreenInfo screen_;
  const PickingActions actions_;
  PickingState state_;
  AreaPickerView view_;
  bool painted_ = false;
  std::optional<DragKind> drag_;
  QPointF pressAt_;
  StartCard* card_;
  SizeReadout* readout_;
  AspectBar* bar_;
};

}  // namespace vx
