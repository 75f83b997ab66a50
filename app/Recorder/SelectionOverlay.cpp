#include "app/Recorder/SelectionOverlay.h"

#include "app/Recorder/AreaPicker.h"
#include "app/Recorder/DisplayPicker.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/WindowPicker.h"

namespace vx {

SelectionOverlay::SelectionOverlay(ScreenInfo screen, PickingActions actions, QWidget* parent)
    : QWidget(parent), screen_(std::move(screen)), actions_(std::move(actions)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Without a compositing manager the dimming is drawn over a picture of the desktop.
  setProperty(FloatingPanel::kDesktopBackdropProperty, true);
  resize(static_cast<int>(screen_.frame.width), static_cast<int>(screen_.frame.height));
}

void SelectionOverlay::setState(const PickingState& state) {
  if (state.pickMode != mode_ || (state.pickMode && !picker_)) {
    delete picker_;
    picker_ = nullptr;
    mode_ = state.pickMode;
    if (mode_) {
      switch (*mode_) {
        case PickMode::display:
          picker_ = new DisplayPicker(screen_, actions_, this);
          break;
        case PickMode::window:
          picker_ = new WindowPicker(screen_, actions_, this);
          break;
        case PickMode::area:
          picker_ = new AreaPicker(screen_, actions_, this);
          break;
      }
      picker_->setGeometry(rect());
      picker_->show();
    }
    update();
  }
  if (picker_) picker_->setState(state);
}

void SelectionOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (picker_) picker_->setGeometry(rect());
}

}  // namespace vx
