// The canvas and the text measures through the text module, loaded with the first of them.

#include "platform/text/PaintCanvas.h"

#include "platform/module/Modules.h"
#include "platform/text/pango/TextModule.h"

namespace vx {
namespace {

std::expected<const TextModule*, TextError> module() {
  const auto loaded = Modules::loaded<TextModule>();
  if (!loaded) return std::unexpected(TextError(TextError::Kind::partMissing, loaded.error().message()));
  return *loaded;
}

}  // namespace

std::string TextError::message() const {
  switch (kind_) {
    case Kind::partMissing:
      return detail_;
    case Kind::noBitmap:
      return "There was not enough memory to draw the picture.";
  }
  return "The picture could not be drawn.";
}

std::expected<PaintCanvas, TextError> PaintCanvas::make(int width, int height) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  std::unique_ptr<Impl> impl = (*loaded)->makeCanvas(width, height);
  if (!impl) return std::unexpected(TextError(TextError::Kind::noBitmap));
  return PaintCanvas(std::move(impl));
}

PaintCanvas::PaintCanvas(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PaintCanvas::PaintCanvas(PaintCanvas&&) noexcept = default;
PaintCanvas& PaintCanvas::operator=(PaintCanvas&&) noexcept = default;
PaintCanvas::~PaintCanvas() = default;

int PaintCanvas::width() const { return impl_->width(); }
int PaintCanvas::height() const { return impl_->height(); }

void PaintCanvas::fillRoundedRect(const RectF& rect, double radius, const RGBAColor& color) {
  impl_->fillRoundedRect(rect, radius, color);
}

void PaintCanvas::fillShadow(const RectF& rect, double radius, const RGBAColor& color, double blur,
                             PointF offset) {
  impl_->fillShadow(rect, radius, color, blur, offset);
}

void PaintCanvas::strokeLine(PointF from, PointF to, double width, const RGBAColor& color) {
  impl_->strokeLine(from, to, width, color);
}

void PaintCanvas::fillPolygon(std::span<const PointF> points, const RGBAColor& color) {
  impl_->fillPolygon(points, color);
}

void PaintCanvas::drawText(const TextRun& run, const RectF& rect) { impl_->drawText(run, rect); }

PixelBuffer PaintCanvas::pixels() const { return impl_->pixels(); }

std::expected<SizeF, TextError> TextMeasure::size(const TextRun& run, std::optional<double> maxWidth) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->measure(run, maxWidth);
}

std::expected<TextMeasure::LineMetrics, TextError> TextMeasure::line(const TextRun& run) {
  const auto loaded = module();
  if (!loaded) return std::unexpected(loaded.error());
  return (*loaded)->line(run);
}

}  // namespace vx
