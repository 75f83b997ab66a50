#pragma once
// The content of one screen's overlay panel while the user picks what to record: the picker of the
// current pick mode, or nothing. The recorder controller makes one per screen with the picking's
// actions (PickingState.h), puts each into a FloatingPanel of the overlay level over its screen's
// frame, and calls setState() on every overlay after each change of the picking. A picker
// repaints only the part of the screen that the change touches.

#include <QWidget>

#include "app/Recorder/PickingState.h"
#include "app/Recorder/ScreenInfo.h"

namespace vx {

// What every picker is to its overlay.
class PickerView : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  virtual void setState(const PickingState& state) = 0;
};

class SelectionOverlay final : public QWidget {
  Q_OBJECT

 public:
  SelectionOverlay(ScreenInfo screen, PickingActions actions, QWidget* parent = nullptr);

  void setState(const PickingState& state);
  const ScreenInfo& screen() const { return screen_; }
  // The picker shown; null with no pick mode.
  PickerView* picker() const { return picker_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  const ScreenInfo screen_;
  const PickingActions actions_;
  std::optional<PickMode> mode_;
  PickerView* picker_ = nullptr;
};

}  // namespace vx
