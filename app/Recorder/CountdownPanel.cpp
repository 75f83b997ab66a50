#include "app/Recorder/CountdownPanel.h"

#include "app/Recorder/CountdownView.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/RecordingPanelsState.h"
#include "app/Recorder/RegionOutline.h"

namespace vx {

CountdownPanel::CountdownPanel(Observable<CaptureState>& captureState)
    : panel_(std::make_unique<FloatingPanel>(FloatingPanel::kOverlayLevel, true)),
      view_(new CountdownView(captureState)) {
  panel_->setWindowTitle(QStringLiteral("Vexmara Countdown"));
  panel_->setContent(view_);
}

CountdownPanel::~CountdownPanel() = default;

void CountdownPanel::show(const ScreenInfo& screen) {
  panel_->setFrame(screen.frame);
  panel_->orderFront();
  panel_->repaint();
}

void CountdownPanel::hide() { panel_->orderOut(); }

bool CountdownPanel::isShown() const { return panel_->isShown(); }

OutlinePanel::OutlinePanel() : panel_(std::make_unique<FloatingPanel>(FloatingPanel::kOverlayLevel, true)) {
  panel_->setWindowTitle(QStringLiteral("Vexmara Outline"));
}

OutlinePanel::~OutlinePanel() = default;

void OutlinePanel::show(const RectF& rect, const ScreenInfo& screen) {
  panel_->setContent(new RegionOutline());
  panel_->setFrame(RecordingPanels::outlineFrame(rect, screen));
  panel_->orderFront();
  panel_->repaint();
}

void OutlinePanel::hide() { panel_->orderOut(); }

bool OutlinePanel::isShown() const { return panel_->isShown(); }

}  // namespace vx
