#pragma once
// Picking one window: the window under the pointer is cut out of the dimming, and a click picks it.

#include "app/Recorder/SelectionOverlay.h"
#include "app/Recorder/WindowPickerState.h"

namespace vx {

class StartCard;

class WindowPicker final : public PickerView {
  Q_OBJECT

 public:
  WindowPicker(ScreenInfo screen, PickingActions actions, QWidget* parent = nullptr);
  void setState(const PickingState& state) override;
  const WindowPickerView& view() const { return view_; }
  StartCard* card() const { return card_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  // The part of the screen a view paints apart from the plain dimming.
  QRegion marks(const WindowPickerView& view) const;

  const ScreenInfo screen_;
  const PickingActions actions_;
  PickingState state_;
  WindowPickerView view_;
  bool painted_ = false;
  StartCard* card_;
};

}  // namespace vx
