#include "app/Recorder/CameraBubblePanel.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QScreen>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/Recorder/CameraBubble.h"
#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/CameraBubbleState.h"
#include "app/Recorder/FloatingPanel.h"
#include "app/Recorder/QtCoordinates.h"

namespace vx {

CameraBubblePanel::CameraBubblePanel(CameraPreview& preview, CameraBubbleModel& bubble)
    : bubble_(bubble),
      panel_(std::make_unique<FloatingPanel>(FloatingPanel::kBarLevel, false)),
      view_(new CameraBubble(preview, bubble)) {
  panel_->setWindowTitle(QStringLiteral("Vexmara Camera"));
  panel_->setContent(view_);
  view_->onMove = [this](SizeF delta) { moveBy(delta); };
  view_->onResize = [this](double side) { resizeTo(side); };
  view_->onCommit = [this] {
    if (onCommit) onCommit();
  };
  // Without a compositing manager the panel keeps to the bubble's shape and its resize handle.
  panel_->setOpaqueShape([this](QSize) {
    const double radius = CameraBubbleRules::cornerRadius(bubble_.shape(), bubble_.side());
    QRegion region =
        bubble_.shape() == CameraShape::circle
            ? QRegion(view_->rect(), QRegion::Ellipse)
            : QRegion(ContinuousCorners::path(QRectF(view_->rect()), radius).toFillPolygon().toPolygon());
    return region + QRegion(view_->resizeHandleRect().toAlignedRect(), QRegion::Ellipse) +
           QRegion(view_->shapeButtonRect()
                       .united(view_->layoutButtonRect())
                       .toAlignedRect()
                       .adjusted(-4, -4, 4, 4));
  });
  QObject::connect(&bubble_, &CameraBubbleModel::changed, panel_.get(), [this] { panel_->refreshShape(); });
  const double side = bubble_.side();
  PointF origin{0, 0};
  if (QScreen* main = QGuiApplication::primaryScreen()) {
    origin = CameraBubbleRules::startOrigin(QtCoordinates::globalFromQt(QRectF(main->availableGeometry())));
  }
  panel_->setFrame({origin.x, origin.y, CameraBubbleRules::width(side, bubble_.shape()), side});
}

CameraBubblePanel::~CameraBubblePanel() = default;

void CameraBubblePanel::orderFront() { panel_->orderFront(); }
void CameraBubblePanel::orderOut() { panel_->orderOut(); }
bool CameraBubblePanel::isShown() const { return panel_->isShown(); }

RectF CameraBubblePanel::frame() const { return panel_->frame(); }

std::optional<RectF> CameraBubblePanel::screenFrame() const {
  QScreen* screen = QGuiApplication::screenAt(panel_->geometry().center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return std::nullopt;
  return QtCoordinates::globalFromQt(QRectF(screen->geometry()));
}

void CameraBubblePanel::moveBy(SizeF delta) {
  const RectF f = frame();
  panel_->setOrigin(CameraBubbleRules::movedOrigin({f.x, f.y}, delta, {f.width, f.height}, screenFrame()));
}

void CameraBubblePanel::resizeTo(double side) {
  side = CameraBubbleRules::clampSide(side);
  bubble_.setSide(side);
  panel_->setFrame(CameraBubbleRules::resizedFrame(frame(), side, bubble_.shape()));
  panel_->repaint();
}

std::optional<CameraSetup> CameraBubblePanel::setupOnScreen() const {
  const auto screen = screenFrame();
  if (!screen) return std::nullopt;
  return CameraBubbleRules::setupOnScreen(frame(), *screen, bubble_.shape(), bubble_.scene());
}

}  // namespace vx
