#include "app/Editor/RailButton.h"

#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/PlainText.h"
#include "app/DesignSystem/QtText.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

RailButton::RailButton(EditorTool tool, QWidget* parent)
    : QAbstractButton(parent),
      tool_(tool),
      title_(qtText(EditorTools::railTitle(tool))),
      symbol_(qtText(EditorTools::railSymbol(tool))),
      hovering_(this, Theme::Motion::hover(), [this] { update(); }) {
  setObjectName(qtText(EditorTools::rawValue(tool)));
  setToolTip(plainToolTip(title_));
  setAccessibleName(title_);
  setAttribute(Qt::WA_Hover);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
}

QColor RailButton::foreground(bool isActive, bool hovering) {
  if (isActive) return Theme::accent;
  return hovering ? Theme::text : Theme::textSecondary;
}

QFont RailButton::titleFont(const QString& title, double width) {
  QFont font = Theme::systemFont(kTitlePoints, QFont::Medium);
  const double natural = QFontMetricsF(font).horizontalAdvance(title);
  if (natural <= width || natural <= 0) return font;
  const double scale = std::max(kMinimumTitleScale, width / natural);
  return Theme::systemFont(kTitlePoints * scale, QFont::Medium);
}

void RailButton::setActive(bool isActive) {
  if (active_ == isActive) return;
  active_ = isActive;
  update();
}

QString RailButton::shownTitle() const {
  const QFont font = titleFont(title_, width());
  return QFontMetricsF(font).elidedText(title_, Qt::ElideRight, width());
}

QSize RailButton::sizeHint() const { return {60, kHeight}; }

void RailButton::enterEvent(QEnterEvent* event) {
  hovering_.set(true);
  QAbstractButton::enterEvent(event);
}

void RailButton::leaveEvent(QEvent* event) {
  hovering_.set(false);
  QAbstractButton::leaveEvent(event);
}

void RailButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  if (!active_ && hovering_.progress() > 0) {
    painter.fillPath(ContinuousCorners::path(bounds, kRadius),
                     Theme::opacity(Theme::surfaceHover, std::min(hovering_.progress(), 1.0)));
  }
  const QColor color = foreground(active_, hovering_.isOn());
  const QFont font = titleFont(title_, bounds.width());
  const double titleHeight = QFontMetricsF(font).height();
  const double symbol = Symbols::boxFor(kSymbolPoints);
  const double top = bounds.center().y() - (symbol + kSpacing + titleHeight) / 2;
  Symbols::paint(painter, QRectF(bounds.center().x() - symbol / 2, top, symbol, symbol), symbol_, color);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(QRectF(bounds.left(), top + symbol + kSpacing, bounds.width(), titleHeight),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, shownTitle());
}

}  // namespace vx
