#include "app/Recorder/BarItem.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"
#include "app/Recorder/BarCrossfade.h"
#include "app/Recorder/BarToolTip.h"
#include "app/Recorder/BarTitles.h"

namespace vx {

BarItem::BarItem(BarItemState state, QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::ArrowCursor);
  setState(state);
}

void BarItem::setState(const BarItemState& state) {
  const bool resized = state.title != state_.title;
  state_ = state;
  setToolTip(plainToolTip(QString::fromStdString(state_.tooltip())));
  setAccessibleName(QString::fromStdString(state_.title));
  setAccessibleDescription(QString::fromStdString(state_.accessibilityValue()));
  if (resized) updateGeometry();
  update();
}

void BarItem::setTitles(std::shared_ptr<const BarTitles> titles) {
  titles_ = std::move(titles);
  updateGeometry();
  update();
}

QFont BarItem::titleFont() { return Theme::systemFont(kTitlePoints, QFont::Medium); }

double BarItem::titleAreaWidth(double advance) { return std::max(kMinimumWidth, std::ceil(advance) + 12); }

QColor BarItem::foreground(const BarItemState& state) {
  if (state.tint) return *state.tint == BarTint::recording ? Theme::recording : Theme::warning;
  if (state.isActive) return Theme::accent;
  if (state.isDimmed) return Theme::textTertiary;
  return Theme::text;
}

QColor BarItem::background(const BarItemState& state, bool hovering) {
  if (state.isActive) return Theme::accentSoft;
  if (hovering) return Theme::rgb(1, 1, 1, 0.08);
  return Qt::transparent;
}

QSize BarItem::sizeHint() const {
  const QFont font = titleFont();
  const QString text = QString::fromStdString(state_.title);
  const std::optional<double> prepared = titles_ ? titles_->advance(font, text) : std::nullopt;
  const double title = prepared ? *prepared : QFontMetricsF(font).horizontalAdvance(text);
  const double width = titleAreaWidth(title) + 2 * kSideInset;
  return {static_cast<int>(width), static_cast<int>(kHeight)};
}

void BarItem::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void BarItem::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void BarItem::setBlend(const std::optional<BarItemState>& outgoing, double progress) {
  const double clamped = std::clamp(progress, 0.0, 1.0);
  std::optional<BarItemState> shown = clamped < 1 ? outgoing : std::nullopt;
  if (shown == outgoing_ && (!shown || clamped == blend_)) return;
  outgoing_ = std::move(shown);
  blend_ = outgoing_ ? clamped : 1;
  update();
}

void BarItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(kSideInset, 0, -kSideInset, 0);
  painter.fillPath(ContinuousCorners::path(area, kRadius), background(state_, hovering_));
  if (outgoing_) paintLook(painter, *outgoing_, BarCrossfade::shown(1 - blend_, true));
  paintLook(painter, state_, outgoing_ ? BarCrossfade::shown(blend_, false) : blend_);
}

void BarItem::paintLook(QPainter& painter, const BarItemState& look, double opacity) const {
  if (opacity <= 0) return;
  painter.setOpacity(opacity);
  const QRectF area = QRectF(rect()).adjusted(kSideInset, 0, -kSideInset, 0);
  const QColor color = foreground(look);
  const QFont font = titleFont();
  const std::optional<double> prepared = titles_ ? titles_->lineHeight(font) : std::nullopt;
  const double lineHeight = prepared ? *prepared : QFontMetricsF(font).height();
  const double stack = kSymbolBox + kSpacing + lineHeight;
  const double top = area.center().y() - stack / 2;
  const double side = Symbols::boxFor(kSymbolPoints);
  Symbols::paint(painter, QRectF(area.center().x() - side / 2, top + (kSymbolBox - side) / 2, side, side),
                 QString::fromStdString(look.icon), color);
  painter.setFont(font);
  painter.setPen(color);
  const QRectF line(area.left(), top + kSymbolBox + kSpacing, area.width(), lineHeight);
  const QString title = QString::fromStdString(look.title);
  if (!titles_ || !titles_->draw(painter, line, font, title))
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, title);
  painter.setOpacity(1);
}

bool BarItem::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return BarToolTip::show(this, static_cast<QHelpEvent*>(event));
  return QAbstractButton::event(event);
}

}  // namespace vx
