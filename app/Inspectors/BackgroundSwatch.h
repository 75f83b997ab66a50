#pragma once
// A small preview of a background: the renderer's background approximated with the toolkit's own
// gradients, with no image file loaded (an image background shows a symbol).

#include <QWidget>

#include "core/Project/BackgroundStyle.h"

class QPainter;

namespace vx {

class BackgroundSwatch : public QWidget {
 public:
  explicit BackgroundSwatch(BackgroundStyle style, QWidget* parent = nullptr);

  static constexpr double kRadialInner = 2;
  static constexpr double kRadialOuter = 40;
  static constexpr double kSymbolPoints = 14;

  // Draws `style` into `rect`.
  static void paint(QPainter& painter, const QRectF& rect, const BackgroundStyle& style);

  const BackgroundStyle& style() const { return style_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BackgroundStyle style_;
};

}  // namespace vx
