#pragma once
// Pictures of a small antialiased shape that stands between device pixels and is drawn alike at
// many places (the camera moves' markers), kept from one paint to the next: each is drawn once for
// its place within a device pixel, rounded to a 64th of one, and copied after that. Moved by at
// most a 128th of a pixel, an edge's pixels change by a few levels of 255 (none where the shape
// stands at a 64th already), and a copy costs a fraction of the rasterised fills it stands for.

#include <QImage>
#include <QRectF>
#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <tuple>

class QPainter;

namespace vx {

class SubpixelPictures {
 public:
  // What sets the shape's pixels besides where it stands: its kind, colours, state.
  using Look = std::array<double, 4>;

  // Paints what `draw` paints (in the painter's own coordinates, within `bounds` but for its
  // antialiased edges) through a kept picture of that look, for the place of `anchor` within a
  // device pixel. The anchor is the point the shape is drawn from (where it stands on a whole
  // pixel, its picture is moved by nothing). Draws directly where a picture would not land pixel
  // for pixel: a turned or unevenly scaled painter, another composition than source over.
  void paint(QPainter& painter, const QPointF& anchor, const QRectF& bounds, const Look& look,
             const std::function<void(QPainter&)>& draw);

 private:
  // The look; the bounds' size and place from the anchor; the anchor's place within a device
  // pixel in 64ths; the opacity and the scale.
  using Key = std::tuple<Look, double, double, double, double, int, int, double, double>;
  static constexpr int kPhases = 64;
  // The margin of device pixels round a shape for its antialiased edges.
  static constexpr int kMargin = 1;
  // More places and looks than a timeline shows are dropped all at once.
  static constexpr std::size_t kMostPictures = 512;
  std::map<Key, QImage> pictures_;
};

}  // namespace vx
