#include "app/DesignSystem/FlowRow.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

namespace FlowRow {

QSizeF measure(std::span<const QSizeF> ideal, double spacing, std::optional<double> width) {
  const double limit = width.value_or(std::numeric_limits<double>::infinity());
  double x = 0, y = 0, rowHeight = 0;
  for (const QSizeF& size : ideal) {
    if (x > 0 && x + size.width() > limit) {
      y += rowHeight + spacing;
      x = 0;
      rowHeight = 0;
    }
    x += size.width() + spacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  return {width ? *width : x, y + rowHeight};
}

std::vector<QPointF> place(std::span<const QSizeF> ideal, double spacing, const QRectF& bounds) {
  std::vector<QPointF> origins;
  origins.reserve(ideal.size());
  double x = bounds.left(), y = bounds.top(), rowHeight = 0;
  std::size_t rowStart = 0;
  // Children of different heights (a ghost button beside a bordered one) share their row's middle,
  // so that their texts stand on one line.
  const auto centreRow = [&](std::size_t end) {
    for (std::size_t i = rowStart; i < end; ++i) origins[i].setY(y + (rowHeight - ideal[i].height()) / 2);
  };
  for (const QSizeF& size : ideal) {
    if (x > bounds.left() && x + size.width() > bounds.right()) {
      centreRow(origins.size());
      rowStart = origins.size();
      x = bounds.left();
      y += rowHeight + spacing;
      rowHeight = 0;
    }
    origins.emplace_back(x, y);
    x += size.width() + spacing;
    rowHeight = std::max(rowHeight, size.height());
  }
  centreRow(origins.size());
  return origins;
}

}  // namespace FlowRow

FlowRowLayout::FlowRowLayout(double spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
  setContentsMargins(0, 0, 0, 0);
}

FlowRowLayout::~FlowRowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRowLayout::addItem(QLayoutItem* item) { items_.append(item); }
int FlowRowLayout::count() const { return static_cast<int>(items_.size()); }
QLayoutItem* FlowRowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}
QLayoutItem* FlowRowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
Qt::Orientations FlowRowLayout::expandingDirections() const { return {}; }
bool FlowRowLayout::hasHeightForWidth() const { return true; }

std::vector<QSizeF> FlowRowLayout::idealSizes() const {
  std::vector<QSizeF> sizes;
  sizes.reserve(static_cast<std::size_t>(items_.size()));
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) {
      sizes.emplace_back(0, 0);
      continue;
    }
    sizes.emplace_back(QSizeF(item->sizeHint()));
  }
  return sizes;
}

int FlowRowLayout::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const auto sizes = idealSizes();
  const double inner = std::max(0, width - m.left() - m.right());
  return static_cast<int>(std::ceil(FlowRow::measure(sizes, spacing_, inner).height())) + m.top() +
         m.bottom();
}

QSize FlowRowLayout::sizeHint() const {
  const QMargins m = contentsMargins();
  const auto sizes = idealSizes();
  const QSizeF one = FlowRow::measure(sizes, spacing_, std::nullopt);
  return {static_cast<int>(std::ceil(one.width())) + m.left() + m.right(),
          static_cast<int>(std::ceil(one.height())) + m.top() + m.bottom()};
}

QSize FlowRowLayout::minimumSize() const {
  // As narrow as the widest child, so any container can hold it.
  double widest = 0;
  for (const QSizeF& s : idealSizes()) widest = std::max(widest, s.width());
  const QMargins m = contentsMargins();
  return {static_cast<int>(std::ceil(widest)) + m.left() + m.right(), 0};
}

void FlowRowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const QRectF inner = QRectF(rect.marginsRemoved(contentsMargins()));
  const auto sizes = idealSizes();
  const auto origins = FlowRow::place(sizes, spacing_, inner);
  for (qsizetype i = 0; i < items_.size(); ++i) {
    const auto at = static_cast<std::size_t>(i);
    items_[i]->setGeometry(QRectF(origins[at], sizes[at]).toRect());
  }
}

}  // namespace vx
