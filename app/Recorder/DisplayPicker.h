#pragma once
// Picking a whole display: the screen under the pointer is chosen and shows its start card.

#include "app/Recorder/DisplayPickerState.h"
#include "app/Recorder/SelectionOverlay.h"

namespace vx {

class StartCard;

class DisplayPicker final : public PickerView {
  Q_OBJECT

 public:
  DisplayPicker(ScreenInfo screen, PickingActions actions, QWidget* parent = nullptr);
  void setState(const PickingState& state) override;
  const DisplayPickerView& view() const { return view_; }
  StartCard* card() const { return card_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;

 private:
  const ScreenInfo screen_;
  const PickingActions actions_;
  PickingState state_;
  DisplayPickerView view_;
  bool painted_ = false;
  StartCard* card_;
};

}  // namespace vx
