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
  // Without a compositing manager only the disc is shown.
  panel_->setOpaqueShape([](QSize size) {
    const double side = CountdownView::kDiscSide;
    return QRegion(QRect(qRound(size.width() / 2.0 - side / 2), qRound(size.height() / 2.0 - side / 2),
                         static_cast<int>(side), static_cast<int>(side)),
                   QRegion::Ellipse);
  });
}

CountdownPanel::~CountdownPanel() = default;

void CountdownPanel::show(const ScreenInfo& screen) {
  panel_->setFrame(screen.frame);
  panel_->orderFront();
  panel_->repaint();
}

void CountdownPanel::hide() { panel_->orderOut(); }

bool CountdownPanel::isShown() const { return panel_->isShown(); }

OutlinePanel::OutlinePanel(bool placesItself)
    : panel_(std::make_unique<FloatingPanel>(FloatingPanel::kOverlayLevel, true)) {
  panel_->setWindowTitle(QStringLiteral("Vexmara Outline"));
  if (placesItself) panel_->setWindowFlag(Qt::X11BypassWindowManagerHint);
  // Without a compositing manager only the line's band is shown, never a box over the recording.
  panel_->setOpaqueShape([](QSize size) {
    const QRect outer(QPoint(0, 0), size);
    const int band = static_cast<int>(RegionOutline::kLineWidth);
    return QRegion(outer) - QRegion(outer.adjusted(band, band, -band, -band));
  });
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
