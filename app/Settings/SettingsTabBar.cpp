#include "app/Settings/SettingsTabBar.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/DesignSystem/ContinuousCorners.h"
#include "app/DesignSystem/FocusRing.h"
#include "app/DesignSystem/Surface.h"
#include "app/DesignSystem/Symbols.h"
#include "app/DesignSystem/Theme.h"

namespace vx {

SettingsTabBar::SettingsTabBar(std::vector<Tab> tabs, std::function<void(int)> chosen, QWidget* parent)
    : QWidget(parent), tabs_(std::move(tabs)), chosen_(std::move(chosen)) {
  setMouseTracking(true);
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFocusPolicy(Qt::TabFocus);
  FocusRing::follow(this);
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

void SettingsTabBar::choose(int index) {
  if (index < 0 || index >= count() || index == current_) return;
  setCurrent(index);
  if (chosen_) chosen_(index);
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
    if (isCurrent && FocusRing::shows(*this)) FocusRing::paint(painter, tab, kRadius);
  }
  painter.fillRect(hairlineRect(QRectF(rect()), Edge::bottom), Theme::seam);
}

void SettingsTabBar::mouseReleaseEvent(QMouseEvent* event) {
  for (int i = 0; i < count(); ++i) {
    if (tabRect(i).contains(event->position().toPoint())) {
      choose(i);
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

void SettingsTabBar::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      return choose(current_ - 1);
    case Qt::Key_Right:
      return choose(current_ + 1);
    case Qt::Key_Home:
      return choose(0);
    case Qt::Key_End:
      return choose(count() - 1);
    default:
      return QWidget::keyPressEvent(event);
  }
}

}  // namespace vx
