#include "app/Recorder/CameraBubble.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/CameraBubbleModel.h"
#include "app/Recorder/CameraBubbleState.h"
#include "app/Recorder/CameraPreview.h"
#include "app/Recorder/CameraPreviewLayer.h"
#include "app/Recorder/QtCoordinates.h"

namespace vx {

namespace {

constexpr double kRimWidth = 3;
constexpr double kChipSide = 20;
constexpr double kCapsulePadding = 3;
constexpr double kCapsuleSpacing = 2;
constexpr double kHandleSide = 22;
constexpr int kFadeMs = 150;
// How often the bubble looks for a new camera picture.
constexpr int kFrameIntervalMs = 33;

PointF globalPointer(const QMouseEvent* event) {
  return QtCoordinates::globalFromQt(event->globalPosition());
}

}  // namespace

CameraBubble::CameraBubble(CameraPreview& preview, CameraBubbleModel& bubble, QWidget* parent)
    : QWidget(parent), picture_(preview), bubble_(bubble), frames_(new QTimer(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  fade_.setStartValue(0.0);
  fade_.setEndValue(1.0);
  fade_.setDuration(kFadeMs);
  fade_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&bubble_, &CameraBubbleModel::changed, this, [this] { update(); });
  connect(frames_, &QTimer::timeout, this, &CameraBubble::takePicture);
  takePicture();
}

CameraBubble::~CameraBubble() = default;

void CameraBubble::takePicture() {
  const double scale = devicePixelRatioF();
  if (picture_.refresh(QSize(qRound(width() * scale), qRound(height() * scale)))) update();
}

void CameraBubble::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  takePicture();
}

void CameraBubble::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  fade_.stop();
  fade_.setDirection(hovering ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
  fade_.start();
}

QRectF CameraBubble::shapeButtonRect() const {
  const double inset = CameraBubbleRules::controlsInset(bubble_.side());
  const double capsuleWidth = 2 * kChipSide + kCapsuleSpacing + 2 * kCapsulePadding;
  const double left = width() / 2.0 - capsuleWidth / 2 + kCapsulePadding;
  return {left, inset + kCapsulePadding, kChipSide, kChipSide};
}

QRectF CameraBubble::layoutButtonRect() const {
  return shapeButtonRect().translated(kChipSide + kCapsuleSpacing, 0);
}

QRectF CameraBubble::resizeHandleRect() const {
  const double inset = CameraBubbleRules::controlsInset(bubble_.side());
  return {width() - inset - kHandleSide, height() - inset - kHandleSide, kHandleSide, kHandleSide};
}

void CameraBubble::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF bounds(rect());
  const double radius = CameraBubbleRules::cornerRadius(bubble_.shape(), bubble_.side());
  // A circle is a circle; the other shapes round their corners continuously.
  const bool round = bubble_.shape() == CameraShape::circle;
  QPainterPath shape;
  if (round) {
    shape.addEllipse(bounds);
  } else {
    shape = ContinuousCorners::path(bounds, radius);
  }
  painter.save();
  painter.setClipPath(shape);
  picture_.paint(painter, bounds);
  painter.restore();
  painter.setPen(QPen(Theme::rgb(1, 1, 1, 0.85), kRimWidth));
  painter.setBrush(Qt::NoBrush);
  if (round) {
    painter.drawEllipse(bounds.adjusted(kRimWidth / 2, kRimWidth / 2, -kRimWidth / 2, -kRimWidth / 2));
  } else {
    painter.drawPath(ContinuousCorners::borderPath(bounds, radius, kRimWidth));
  }

  const double opacity =
      fade_.state() == QAbstractAnimation::Running ? fade_.currentValue().toDouble() : (hovering_ ? 1 : 0);
  if (opacity <= 0) return;
  painter.setOpacity(opacity);
  const QRectF shapeChip = shapeButtonRect(), layoutChip = layoutButtonRect();
  const QRectF capsule = shapeChip.united(layoutChip)
                             .adjusted(-kCapsulePadding, -kCapsulePadding, kCapsulePadding, kCapsulePadding);
  painter.setPen(Qt::NoPen);
  painter.fillPath(ContinuousCorners::path(capsule, capsule.height() / 2), Theme::rgb(0, 0, 0, 0.55));
  const double glyph = Symbols::boxFor(10);
  const auto chipGlyph = [&](const QRectF& chip, const std::string& name) {
    Symbols::paint(painter, QRectF(chip.center() - QPointF(glyph / 2, glyph / 2), QSizeF(glyph, glyph)),
                   qtText(name), Qt::white);
  };
  chipGlyph(shapeChip, CameraBubbleRules::shapeGlyph(bubble_.shape()));
  chipGlyph(layoutChip, CameraBubbleRules::sceneGlyph(bubble_.scene()));

  const QRectF handle = resizeHandleRect();
  painter.setBrush(Theme::rgb(0, 0, 0, 0.6));
  painter.drawEllipse(handle);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(Theme::rgb(1, 1, 1, 0.8), 1));
  painter.drawEllipse(handle.adjusted(0.5, 0.5, -0.5, -0.5));
  const double arrows = Symbols::boxFor(9);
  Symbols::paint(painter, QRectF(handle.center() - QPointF(arrows / 2, arrows / 2), QSizeF(arrows, arrows)),
                 QStringLiteral("arrow.up.left.and.arrow.down.right"), Qt::white);
}

void CameraBubble::showEvent(QShowEvent*) { frames_->start(kFrameIntervalMs); }
void CameraBubble::hideEvent(QHideEvent*) { frames_->stop(); }

void CameraBubble::enterEvent(QEnterEvent*) { setHovering(true); }
void CameraBubble::leaveEvent(QEvent*) { setHovering(false); }

void CameraBubble::pressShapeButton() {
  bubble_.setShape(CameraBubbleRules::nextShape(bubble_.shape()));
  if (onResize) onResize(bubble_.side());
  if (onCommit) onCommit();
}

void CameraBubble::chooseScene(int menuIndex) {
  const auto scenes = CameraBubbleRules::menuScenes();
  if (menuIndex < 0 || menuIndex >= static_cast<int>(scenes.size())) return;
  bubble_.setScene(scenes[static_cast<std::size_t>(menuIndex)]);
  if (onCommit) onCommit();
}

void CameraBubble::chooseSize(double side) {
  if (onResize) onResize(side);
  if (onCommit) onCommit();
}

void CameraBubble::openLayoutMenu() {
  QMenu menu(this);
  const auto scenes = CameraBubbleRules::menuScenes();
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    QAction* action =
        menu.addAction(Symbols::icon(qtText(CameraBubbleRules::sceneGlyph(scenes[i])), 16, Theme::text),
                       plainMenuText(qtText(CameraBubbleRules::sceneName(scenes[i]))));
    connect(action, &QAction::triggered, this, [this, i] { chooseScene(static_cast<int>(i)); });
  }
  menu.addSeparator();
  for (const auto& [label, side] : {std::pair{"Small", CameraBubbleRules::kSmallSide},
                                    std::pair{"Medium", CameraBubbleRules::kMediumSide},
                                    std::pair{"Large", CameraBubbleRules::kLargeSide}}) {
    connect(menu.addAction(QString::fromLatin1(label)), &QAction::triggered, this,
            [this, side] { chooseSize(side); });
  }
  menu.exec(mapToGlobal(layoutButtonRect().bottomLeft().toPoint()));
}

void CameraBubble::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  if (hovering_ && shapeButtonRect().contains(at)) return pressShapeButton();
  if (hovering_ && layoutButtonRect().contains(at)) return openLayoutMenu();
  const QRectF handle = resizeHandleRect();
  if (hovering_ && QLineF(at, handle.center()).length() <= handle.width() / 2) {
    resizeStart_ = ResizeStart{globalPointer(event), bubble_.side()};
    if (onResize) onResize(bubble_.side());
    return;
  }
  pressAt_ = globalPointer(event);
  moving_ = false;
  dragStart_.reset();
}

void CameraBubble::mouseMoveEvent(QMouseEvent* event) {
  const PointF m = globalPointer(event);
  if (resizeStart_) {
    if (onResize) onResize(CameraBubbleRules::resizedSide(resizeStart_->side, resizeStart_->mouse, m));
    return;
  }
  if (!pressAt_) return;
  // A move drag begins once the pointer has gone one point.
  if (!moving_ && std::hypot(m.x - pressAt_->x, m.y - pressAt_->y) < 1) return;
  moving_ = true;
  const PointF last = dragStart_.value_or(m);
  if (onMove) onMove({m.x - last.x, m.y - last.y});
  dragStart_ = m;
}

void CameraBubble::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (resizeStart_) {
    resizeStart_.reset();
    if (onCommit) onCommit();
    return;
  }
  const bool moved = moving_;
  pressAt_.reset();
  dragStart_.reset();
  moving_ = false;
  if (moved && onCommit) onCommit();
}

bool CameraBubble::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString text = qtText(std::string(CameraBubbleRules::kTooltip));
    if (hovering_ && shapeButtonRect().contains(help->pos()))
      text = qtText(CameraBubbleRules::shapeTooltip(bubble_.shape()));
    if (hovering_ && layoutButtonRect().contains(help->pos()))
      text = qtText(CameraBubbleRules::sceneTooltip(bubble_.scene()));
    QToolTip::showText(help->globalPos(), plainToolTip(text), this);
    return true;
  }
  return QWidget::event(event);
}

}  // namespace vx
