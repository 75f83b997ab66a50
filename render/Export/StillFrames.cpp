// One composed frame of the project as a picture, drawn as an export would draw it, and its PNG.
#include "render/Export/StillFrames.h"

#include <cmath>

#include "platform/image/ImageEncoder.h"
#include "render/Export/Exporter.h"
#include "render/Export/FrameDrawer.h"
#include "render/GPU/GLRenderer.h"
#include "render/Source/VideoFrameSource.h"

namespace vx {

namespace {

// A still always composes as if frames came at this rate, whatever the export's.
constexpr double kStillStep = 1.0 / 60.0;

// A maxWidth of 0 or 1 would leave a side without pixels; the smallest still is 2 × 2.
constexpr std::int64_t kSmallestSide = 2;

std::int64_t evenTowardZero(std::int64_t side) { return side - side % 2; }

}  // namespace

namespace StillFrames {

Size2 size(Size2 exportSize, int maxWidth) {
  const Size2 even = exportSize.evened();
  const double longer = static_cast<double>(std::max(even.width, even.height));
  const double scale = longer > 0 ? std::min(static_cast<double>(maxWidth) / longer, 1.0) : 1.0;
  const auto scaled = [scale](std::int64_t side) {
    return evenTowardZero(static_cast<std::int64_t>(std::trunc(static_cast<double>(side) * scale)));
  };
  return {std::max(scaled(even.width), kSmallestSide), std::max(scaled(even.height), kSmallestSide)};
}

}  // namespace StillFrames

std::expected<PixelBuffer, ExportFailure> Exporter::still(double at, int maxWidth) {
  if (auto valid = validateSettings(); !valid) return std::unexpected(valid.error());
  if (auto made = makeOwnRenderer(); !made) return std::unexpected(made.error());
  std::expected<PixelBuffer, ExportFailure> result = std::unexpected(ExportError::gifFailed());
  onRenderThread([&] {
    FrameDrawer& frames = *frames_;
    auto sources = frames.openSources(false);
    if (!sources) {
      result = std::unexpected(sources.error());
      return;
    }
    const Size2 size = StillFrames::size(settings().size, maxWidth);
    auto into = renderer().makeTexture(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!into) {
      result = std::unexpected(into.error());
      return;
    }
    FrameDrawer::FrameTarget target = frames.makeFrameTarget(size);
    const double t = std::isnan(at) || at < 0 ? 0 : std::min(at, effectiveDuration());
    auto drawn = frames.renderFrame(*sources, target, t, kStillStep, *into);
    if (!drawn) {
      result = std::unexpected(drawn.error());
      return;
    }
    if (*drawn == FrameDrawer::FrameOutcome::noScreenPicture) {
      result = std::unexpected(ExportError::noVideoTrack());
      return;
    }
    auto picture = renderer().image(*into);
    if (!picture) {
      result = std::unexpected(ExportError::gifFailed());
      return;
    }
    result = std::move(*picture);
  });
  return result;
}

std::optional<std::vector<std::uint8_t>> Exporter::png(const PixelBuffer& image) {
  auto encoded = ImageEncoder::encodePNG(image);
  if (!encoded) return std::nullopt;
  return std::move(*encoded);
}

}  // namespace vx
