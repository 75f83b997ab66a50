#pragma once
// The application's drawn mark: an accent square with continuous corners and a white play symbol,
// at any size.

#include <QWidget>

class QPainter;

namespace vx {

class AppMark : public QWidget {
 public:
  explicit AppMark(double size, QWidget* parent = nullptr);

  static constexpr double kCornerFraction = 0.26;
  static constexpr double kSymbolFraction = 0.42;
  static constexpr double kSymbolNudge = 0.03;
  static constexpr double kFadedOpacity = 0.75;

  // Draws the mark filling the square `rect`.
  static void paint(QPainter& painter, const QRectF& rect);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double size_;
};

}  // namespace vx
