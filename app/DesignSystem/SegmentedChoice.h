#pragma once
// A segmented picker over a short ordered list of options; the highlight behind the selected
// segment slides to a newly clicked segment. Tab brings the keyboard to it, and the arrow keys
// choose the segment beside the selected one.

#include <QWidget>

#include "app/DesignSystem/AnimatedValue.h"
#include "app/DesignSystem/Choice.h"

namespace vx {

class SegmentedChoice : public QWidget {
 public:
  explicit SegmentedChoice(ChoiceModel choices, QWidget* parent = nullptr);

  template <class T>
  static SegmentedChoice* make(std::vector<ChoiceOption<T>> options, Binding<T> selection,
                               QWidget* parent = nullptr) {
    return new SegmentedChoice(makeChoice(std::move(options), std::move(selection)), parent);
  }

  static constexpr double kPadding = 2;
  static constexpr double kSegmentHeight = 21;
  static constexpr double kRadius = 5;
  static constexpr double kHighlightRadius = 4;
  static constexpr double kPoints = 11;

  // The segments' rectangles in a control `width` wide: equal shares inside the padding.
  static std::vector<QRectF> segmentRects(double width, std::size_t count);
  static QColor labelColor(bool selected);
  static QColor highlightFill() { return Theme::surfaceHover; }

  // Where the highlight is drawn now (none without a selection).
  std::optional<QRectF> highlightRect() const;
  // Shows a selection changed elsewhere, without animation of its own.
  void sync();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void moveHighlight(bool animated);

  ChoiceModel choices_;
  std::optional<std::size_t> shown_;
  QRectF from_;
  QRectF to_;
  AnimatedValue slide_;
};

}  // namespace vx
