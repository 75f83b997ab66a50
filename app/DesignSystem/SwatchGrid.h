#pragma once
// A grid of picture swatches (background gradients, say), one of them selected. The caller draws
// each swatch's picture and owns the selection.

#include <QWidget>
#include <functional>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/DesignSystem/Choice.h"

namespace vx {

class SwatchGrid : public QWidget {
 public:
  using Preview = std::function<void(QPainter&, const QRectF&, std::size_t index)>;

  // `columns` below 1 counts as 1.
  SwatchGrid(ChoiceModel choices, int columns, Preview preview, QWidget* parent = nullptr);

  template <class T>
  static SwatchGrid* make(std::vector<ChoiceOption<T>> options, Binding<T> selection, int columns,
                          std::function<void(QPainter&, const QRectF&, const T&)> preview,
                          QWidget* parent = nullptr) {
    auto values = std::make_shared<std::vector<T>>();
    for (const auto& o : options) values->push_back(o.value);
    return new SwatchGrid(
        makeChoice(std::move(options), std::move(selection)), columns,
        [values, preview](QPainter& p, const QRectF& r, std::size_t i) { preview(p, r, (*values)[i]); },
        parent);
  }

  static constexpr double kSpacing = 5;
  static constexpr double kMinimumColumn = 10;
  static constexpr double kAspect = 1.6;
  static constexpr double kRadius = 5;

  // The swatches' rectangles within `width`, in option order: equal columns, rows 1/1.6 as high
  // as a column is wide, the grid centred when its columns cannot shrink to the width.
  static std::vector<QRectF> cellRects(double width, std::size_t count, int columns);
  static double heightFor(double width, std::size_t count, int columns);
  // The border of a swatch: 2 points of accent when selected, 1 point of stroke otherwise.
  struct Border {
    double width;
    QColor color;
  };
  static Border border(bool selected);

  // The option under `point`, or none.
  std::optional<std::size_t> indexAt(const QPointF& point) const;
  QString toolTipAt(const QPointF& point) const;
  // Shows a selection changed elsewhere.
  void sync();

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  ChoiceModel choices_;
  int columns_;
  Preview preview_;
  std::optional<std::size_t> shown_;
  std::optional<std::size_t> previous_;
  AnimatedValue change_;
};

}  // namespace vx
