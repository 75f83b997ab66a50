#include "app/Settings/SettingsTabBar.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

SettingsTabBar::SettingsTabBar(std::vector<Tab> tabs, std::function<void(int)> chosen, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), chosen_(std::move(chosen)) {
  setMouseTracking(true);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SettingsTabBar::sizeHint() const { return {count() * kTabWidth + (count() - 1) * kGap, kHeight}; }

QRect SettingsTabBar::tabRect(int index) const {
  const int total = count() * kTabWidth + (count() - 1) * kGap;
  const int left = (width() - total) / 2 + index * (kTabWidth + kGap);
  return {left, kInset, kTabWidth, kHeight - 2 * kInset};
}

void SettingsTabBar::setCurrent(int index) {
  if (index < 0 || index >= count() || index == current_) return;
  current_ = index;
  update();
}

void SettingsTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = Theme::systemFont(kTitlePoints, QFont::Medium);
  const double symbol = Symbols::boxFor(kSymbolPoints);
  const double line = QFontMetricsF(font).height();
  for (int i = 0; i < count(); ++i) {
    const QRectF tab(tabRect(i));
    const bool isCurrent = i == current_;
    if (isCurrent || i == hovered_) {
      painter.fillPath(ContinuousCorners::path(tab, kRadius),
                       isCurrent ? Theme::surfaceRaised : Theme::surfaceHover);
    }
    const QColor color = isCurrent ? Theme::accent : Theme::textSecondary;
    const double top = tab.center().y() - (symbol + line) / 2;
    Symbols::paint(painter, QRectF(tab.center().x() - symbol / 2, top, symbol, symbol),
                   tabs_[static_cast<std::size_t>(i)].symbol, color);
    painter.setFont(font);
    painter.setPen(isCurrent ? Theme::text : Theme::textSecondary);
    painter.drawText(QRectF(tab.left(), top + symbol, tab.width(), line), Qt::AlignCenter,
                     tabs_[static_cast<std::size_t>(i)].title);
  }
  painter.fillRect(hairlineRect(QRectF(rect()), Edge::bottom), Theme::seam);
}

void SettingsTabBar::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < count(); ++i) {
    if (tabRect(i).contains(event->position().toPoint())) {
      setCurrent(i);
      if (chosen_) chosen_(i);
      return;
    }
  }
}

void SettingsTabBar::mouseMoveEvent(QMouseEvent* event) {
  int over = -1;
  for (int i = 0; i < count(); ++i) {
    if (tabRect(i).contains(event->position().toPoint())) over = i;
  }
  if (over != hovered_) {
    hovered_ = over;
    update();
  }
}

void SettingsTabBar::leaveEvent(QEvent*) {
  hovered_ = -1;
  update();
}

}  // namespace vx
