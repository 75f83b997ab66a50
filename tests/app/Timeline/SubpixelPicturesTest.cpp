// Shapes between device pixels drawn through kept pictures land where each drawn on its own does.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/DesignSystem/Theme.h"
#include "app/Timeline/SubpixelPictures.h"

namespace vx::subpixel_pictures_tests {

constexpr QSize kSize{300, 60};

// A stem under a turned square with a dot, as the camera moves' markers are drawn.
void drawMark(QPainter& p, double cx, double top) {
  p.fillRect(QRectF(cx - 1, top, 2, 20), Theme::opacity(Theme::accent, 0.85));
  const QTransform before = p.worldTransform();
  p.translate(cx, top + 5);
  p.rotate(45);
  p.fillRect(QRectF(-4, -4, 8, 8), Theme::accent);
  p.fillRect(QRectF(-1.5, -1.5, 3, 3), Theme::opacity(Qt::white, 0.9));
  p.setWorldTransform(before);
}

QRectF markBounds(double cx, double top) {
  const double half = 4 * M_SQRT2;
  return QRectF(cx - half, top + 5 - half, 2 * half, 20 - (5 - half));
}

int distance(const QColor& a, const QColor& b) {
  return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                   std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())});
}

// At whole and fractional scales, on a row between device pixels, under an opacity, and in a
// second paint whose shapes moved by a fraction (the pictures kept from the first one): every
// pixel within a few levels of the shapes drawn one by one, and the shapes all there. The levels
// are those of a turned edge moved by up to a 128th of a pixel (the rasteriser rounds its corners
// to steps of about that) and of blending in another order; a shape put a pixel or half a pixel
// off is a hundred levels away.
TEST(SubpixelPictures, ShapesBetweenPixelsMatchShapesDrawnAlone) {
  struct Case {
    const char* name;
    double scale;
    double top;
    double opacity;
  };
  const Case cases[] = {{"scale 1", 1, 20, 1},
                        {"scale 2", 2, 20, 1},
                        {"scale 1.5, fractional row", 1.5, 20.3, 1},
                        {"under an opacity", 2, 20, 0.55}};
  for (const Case& c : cases) {
    SubpixelPictures kept;
    for (const double shift : {0.0, 0.37}) {
      const auto draw = [&](SubpixelPictures* pictures) {
        const QSize pixels(static_cast<int>(kSize.width() * c.scale),
                           static_cast<int>(kSize.height() * c.scale));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.scale);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), kSize), Theme::canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(c.opacity);
        for (int i = 0; i < 20; ++i) {
          const double cx = 10 + shift + i * 13.71;
          if (!pictures) {
            drawMark(painter, cx, c.top);
            continue;
          }
          pictures->paint(painter, QPointF(cx, c.top), markBounds(cx, c.top), {0, 0, 0, 0},
                          [&](QPainter& into) { drawMark(into, cx, c.top); });
        }
        return image;
      };
      const QImage through = draw(&kept);
      const QImage alone = draw(nullptr);
      int worst = 0;
      int marked = 0;
      for (int y = 0; y < alone.height(); ++y) {
        for (int x = 0; x < alone.width(); ++x) {
          worst = std::max(worst, distance(through.pixelColor(x, y), alone.pixelColor(x, y)));
          marked += distance(alone.pixelColor(x, y), Theme::canvas) > 40 ? 1 : 0;
        }
      }
      EXPECT_LE(worst, 8) << c.name << ", shifted by " << shift;
      EXPECT_GT(marked, 20 * 30 * c.scale * c.scale) << c.name;
    }
  }
}

}  // namespace vx::subpixel_pictures_tests
