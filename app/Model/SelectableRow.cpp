#include "app/Model/SelectableRow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <algorithm>
#include <optional>

#include "app/DesignSystem/Theme.h"

namespace vx {

namespace {
constexpr double kSelectableRowRadius = 4;
constexpr int kJobBarHeight = 4;
}  // namespace

SelectableRow::SelectableRow(bool selected, std::function<void()> clicked, QWidget* parent)
    : QWidget(parent), selected_(selected), clicked_(std::move(clicked)) {
  setCursor(Qt::PointingHandCursor);
}

void SelectableRow::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void SelectableRow::paintEvent(QPaintEvent*) {
  if (!selected_) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Theme::accentSoft);
  painter.drawRoundedRect(QRectF(rect()), kSelectableRowRadius, kSelectableRowRadius);
}

void SelectableRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_)
    clicked_();
}

QProgressBar* jobProgressBar() {
  auto* bar = new QProgressBar;
  bar->setTextVisible(false);
  bar->setFixedHeight(kJobBarHeight);
  bar->setRange(0, 1000);
  bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:2px}"
                                    "QProgressBar::chunk{background:%2;border-radius:2px}")
                         .arg(Theme::surfaceHover.name(QColor::HexArgb), Theme::accent.name()));
  return bar;
}

void showJobProgress(QProgressBar* bar, std::optional<double> progress) {
  if (!progress) {
    bar->setRange(0, 0);
    return;
  }
  bar->setRange(0, 1000);
  bar->setValue(static_cast<int>(std::clamp(*progress, 0.0, 1.0) * 1000));
}

}  // namespace vx
