#pragma once
// The two backgrounds every panel shares: the rounded, bordered panel surface and the one-point
// seam on an edge of a region.

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace vx {

// A continuous-corner rectangle filled with `fill`, bordered inside its edge by a 1-point
// `Theme::stroke` line. Nothing is drawn for an empty rectangle.
void paintPanelSurface(QPainter& painter, const QRectF& rect, double radius, const QColor& fill);
// A border of `width` in `color`, drawn inside the edge of the same shape.
void paintInnerBorder(QPainter& painter, const QRectF& rect, double radius, double width,
                      const QColor& color);
void paintInnerBorder(QPainter& painter, const QRectF& rect, double radius, double width,
                      const QBrush& brush);

enum class Edge { top, leading, bottom, trailing };
constexpr bool isHorizontal(Edge edge) { return edge == Edge::top || edge == Edge::bottom; }
// The seam's rectangle inside `bounds`: one point high along a horizontal edge, one point wide
// along a vertical one, spanning the whole side.
QRectF hairlineRect(const QRectF& bounds, Edge edge, Qt::LayoutDirection direction = Qt::LeftToRight);

// A `Theme::seam` line over one edge of its host widget, above the host's children; it follows
// the host's size and lets the pointer through.
class Hairline : public QWidget {
 public:
  Hairline(QWidget* host, Edge edge);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();
  Edge edge_;
};

// A one-point `color` border inside the edge of its host widget, above the host's children; it
// follows the host's size and lets the pointer through. It gives a window without a frame its edge.
class Outline : public QWidget {
 public:
  Outline(QWidget* host, const QColor& color);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();
  QColor color_;
};

}  // namespace vx
