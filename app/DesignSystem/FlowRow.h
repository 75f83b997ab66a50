#pragma once
// The wrapping layout: children line up from the leading edge at their ideal sizes and a new row
// starts whenever the next child would end strictly beyond the limit. `measure` and `place` are
// pure (no cache: each pass looks at every child once); FlowRowLayout runs them over widgets.

#include <QLayout>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <span>
#include <vector>

namespace vx {

namespace FlowRow {

// The size the children need within `width` (none: unlimited, every child in one row, whose
// width then counts one spacing per child, the last one's included).
QSizeF measure(std::span<const QSizeF> ideal, double spacing, std::optional<double> width);

// The top-leading corner of each child inside `bounds`, each centred in its row's height. The first
// child of a row always stays in it, even when it is wider than the bounds.
std::vector<QPointF> place(std::span<const QSizeF> ideal, double spacing, const QRectF& bounds);

}  // namespace FlowRow

class FlowRowLayout : public QLayout {
 public:
  explicit FlowRowLayout(double spacing, QWidget* parent = nullptr);
  ~FlowRowLayout() override;

  double flowSpacing() const { return spacing_; }

  void addItem(QLayoutItem* item) override;
  int count() const override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  std::vector<QSizeF> idealSizes() const;

  double spacing_;
  QList<QLayoutItem*> items_;
};

}  // namespace vx
