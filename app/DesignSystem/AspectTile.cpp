#include "app/DesignSystem/AspectTile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {
constexpr double kSparklesPoints = 8;
}

AspectTile::AspectTile(CanvasAspect preset, bool isOn, QWidget* parent)
    : QAbstractButton(parent),
      preset_(std::move(preset)),
      isOn_(isOn),
      hovering_(this, Theme::Motion::hover(), [this] { update(); }) {
  FocusRing::follow(this);
  setText(QString::fromStdString(preset_.name));
  setToolTip(plainToolTip(toolTipText(preset_)));
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

QSizeF AspectTile::glyphSize(std::optional<double> ratio) {
  if (!ratio || !(*ratio > 0)) return {kGlyphSide, kFreeGlyphHeight};
  if (*ratio >= 1) return {kGlyphSide, kGlyphSide / *ratio};
  return {kGlyphSide * *ratio, kGlyphSide};
}

AspectTile::Look AspectTile::look(bool isOn, bool hovering) {
  if (isOn) return {Theme::accentSoft, Theme::opacity(Theme::accent, 0.5), Theme::accent, 1.6, Theme::accent};
  return {hovering ? Theme::surfaceHover : QColor(Qt::transparent), Theme::stroke, Theme::textTertiary, 1.2,
          Theme::textSecondary};
}

QString AspectTile::toolTipText(const CanvasAspect& preset) {
  return QString::fromStdString(preset.name) + QStringLiteral(" \u2014 ") +
         QString::fromStdString(preset.detail);
}

void AspectTile::setOn(bool isOn) {
  if (isOn_ == isOn) return;
  isOn_ = isOn;
  update();
}

QSize AspectTile::sizeHint() const {
  const double nameHeight = QFontMetricsF(Theme::systemFont(kNamePoints, QFont::DemiBold)).height();
  return {static_cast<int>(kWidth),
          static_cast<int>(std::ceil(2 * kVerticalPadding + kGlyphHeight + kGap + nameHeight))};
}

void AspectTile::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QAbstractButton::enterEvent(event);
}

void AspectTile::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QAbstractButton::leaveEvent(event);
}

void AspectTile::hideEvent(QHideEvent* event) {
  hovering_.setImmediately(false);
  QAbstractButton::hideEvent(event);
}

void AspectTile::paintEvent(QPaintEvent*) {
  const Look rest = look(isOn_, false);
  const Look over = look(isOn_, true);
  const double h = hovering_.progress();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.fillPath(ContinuousCorners::path(bounds, kRadius), Theme::mix(rest.fill, over.fill, h));
  paintInnerBorder(painter, bounds, kRadius, 1, rest.border);
  if (FocusRing::shows(*this)) FocusRing::paint(painter, bounds, kRadius);

  const QSizeF glyph = glyphSize(preset_.ratio);
  const QRectF glyphArea(bounds.left(), bounds.top() + kVerticalPadding, bounds.width(), kGlyphHeight);
  const QRectF outline(glyphArea.center().x() - glyph.width() / 2,
                       glyphArea.center().y() - glyph.height() / 2, glyph.width(), glyph.height());
  paintInnerBorder(painter, outline, kGlyphRadius, rest.glyphLine, rest.glyph);
  if (!preset_.ratio) {
    const double side = Symbols::boxFor(kSparklesPoints);
    Symbols::paint(painter,
                   QRectF(outline.center().x() - side / 2, outline.center().y() - side / 2, side, side),
                   QStringLiteral("sparkles"), rest.glyph);
  }
  const QRectF nameBox(bounds.left(), glyphArea.bottom() + kGap, bounds.width(),
                       bounds.bottom() - kVerticalPadding - glyphArea.bottom() - kGap);
  painter.setFont(Theme::systemFont(kNamePoints, isOn_ ? QFont::DemiBold : QFont::Medium));
  painter.setPen(rest.name);
  painter.drawText(nameBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, nameBox.width()));
}

}  // namespace vx
