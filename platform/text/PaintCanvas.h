#pragma once
// A premultiplied BGRA bitmap drawn on the CPU with a top-left origin and y downwards: rounded
// rectangles, shadows, lines, polygons and wrapped text. Antialiased throughout.

#include <expected>
#include <memory>
#include <optional>
#include <span>

#include "core/Project/RGBAColor.h"
#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"
#include "platform/text/TextError.h"
#include "platform/text/TextStyle.h"

namespace vx {

class PaintCanvas {
 public:
  // Sides below 1 are raised to 1.
  static std::expected<PaintCanvas, TextError> make(int width, int height);
  PaintCanvas(PaintCanvas&&) noexcept;
  PaintCanvas& operator=(PaintCanvas&&) noexcept;
  ~PaintCanvas();

  int width() const;
  int height() const;

  void fillRoundedRect(const RectF& rect, double radius, const RGBAColor& color);
  // The rectangle's shadow alone: `color` blurred by about `blur` pixels, moved by `offset`.
  void fillShadow(const RectF& rect, double radius, const RGBAColor& color, double blur, PointF offset);
  void strokeLine(PointF from, PointF to, double width, const RGBAColor& color);
  void fillPolygon(std::span<const PointF> points, const RGBAColor& color);
  // The run wrapped at words to the rectangle's width, from its top edge.
  void drawText(const TextRun& run, const RectF& rect);

  // The pixels (rows top to bottom, premultiplied BGRA).
  PixelBuffer pixels() const;

  struct Impl;

 private:
  explicit PaintCanvas(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

namespace TextMeasure {
// The run's size wrapped to `maxWidth` (none: unbounded), each side rounded up to whole pixels.
std::expected<SizeF, TextError> size(const TextRun& run, std::optional<double> maxWidth);

// One unwrapped line of the run, unrounded: its typographic width (advances), and the ascent and
// descent of its font. drawText puts the baseline `ascent` below the rectangle's top edge.
struct LineMetrics {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  bool operator==(const LineMetrics&) const = default;
};
std::expected<LineMetrics, TextError> line(const TextRun& run);
}  // namespace TextMeasure

}  // namespace vx
