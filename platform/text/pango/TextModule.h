#pragma once
// What the text module (vexmara-text.so, with Pango, Cairo and the shaping libraries they bring)
// gives the program: the bitmaps and text measures behind PaintCanvas, loaded with the first picture
// drawn or text measured.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/text/PaintCanvas.h"

namespace vx {

// The drawing behind a PaintCanvas.
struct PaintCanvas::Impl {
  virtual ~Impl() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void fillRoundedRect(const RectF& rect, double radius, const RGBAColor& color) = 0;
  virtual void fillShadow(const RectF& rect, double radius, const RGBAColor& color, double blur,
                          PointF offset) = 0;
  virtual void strokeLine(PointF from, PointF to, double width, const RGBAColor& color) = 0;
  virtual void fillPolygon(std::span<const PointF> points, const RGBAColor& color) = 0;
  virtual void drawText(const TextRun& run, const RectF& rect) = 0;
  virtual PixelBuffer pixels() const = 0;
};

namespace pango {

// Nothing when the bitmap cannot be made.
std::unique_ptr<PaintCanvas::Impl> makeCanvas(int width, int height);
SizeF measure(const TextRun& run, std::optional<double> maxWidth);
TextMeasure::LineMetrics line(const TextRun& run);

}  // namespace pango

struct TextModule {
  static constexpr std::string_view kName = "vexmara-text";
  static constexpr const char* kEntry = "vexmaraTextModule";

  decltype(&pango::makeCanvas) makeCanvas;
  decltype(&pango::measure) measure;
  decltype(&pango::line) line;
};

}  // namespace vx
