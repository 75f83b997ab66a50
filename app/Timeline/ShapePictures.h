#pragma once
// Pictures of the small antialiased shapes one paint of the timeline draws many times alike (the
// blocks of a lane at one width, the grips of the trim handles): each look is drawn once into an
// image at the device's scale and copied after that, one blend in place of rasterising its
// outline again.

#include <QImage>
#include <QRectF>
#include <array>
#include <functional>
#include <vector>

class QPainter;

namespace vx {

class ShapePictures {
 public:
  // What sets a shape's pixels besides where it stands: its size, colours, radius, border.
  using Look = std::array<double, 8>;

  // Paints at `rect` what `draw` paints there (and nowhere outside `rect`, antialiasing aside),
  // through a picture of that look kept for the rest of this paint. Draws directly where a picture
  // would not be pixel for pixel the same: a turned or unevenly scaled painter, a side between
  // device pixels, a wide shape, or too many looks.
  void paint(QPainter& painter, const QRectF& rect, const Look& look,
             const std::function<void(QPainter&, const QRectF&)>& draw);

 private:
  struct Picture {
    Look look;
    QSizeF size;
    double rowOffset = 0;  // the shape's top below the picture's first device row, in device pixels
    double opacity = 1;
    double scale = 1;
    QImage image;
  };
  static constexpr std::size_t kMostLooks = 64;
  // Wider shapes (device pixels) are few and cost more to copy than to draw.
  static constexpr double kWidest = 160;
  // The margin of device pixels round a shape for its antialiased edges.
  static constexpr int kMargin = 1;
  std::vector<Picture> pictures_;
};

}  // namespace vx
