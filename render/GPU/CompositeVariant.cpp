#include "render/GPU/CompositeVariant.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

namespace vx {

namespace {

constexpr std::int32_t kLastBackgroundMode = 6;
constexpr std::int32_t kLastFrameMode = 7;
// The kernel sharpens the picture by more than 0.001; a little below that a program that never
// sharpens is chosen, so that float rounding on either side cannot leave out a sharpening.
constexpr double kNoSharpening = 0.0009;
// How far from a texel centre a pixel-for-pixel read may land, in texels: far below what the
// sampler's filter weights can tell from the centre itself.
constexpr double kTexelCentreTolerance = 1.0 / 4096;
// A block's texels are read together where one pixel lies at most this far from the next, in
// texels: the kernel's float coordinates then cannot put two pixels' cells two texels apart.
constexpr double kMostBlockStep = 0.999;
// ... and where the sharpening is at least this strong, so that the kernel cannot find it too weak
// to apply (below 0.001) for the same frame.
constexpr double kLeastBlockSharpening = 0.002;

// Along one axis: the texel coordinate X(p) = a·p + b that the kernel computes for canvas
// coordinate p, which must be p itself plus a whole number; that number, or none.
std::optional<double> alignedAxis(double texels, double cropOrigin, double cropSize, double zoomCentre,
                                  double contentOrigin, double contentSize, double zoomScale) {
  if (!(contentSize > 0) || !(zoomScale > 0) || !(texels > 0)) return std::nullopt;
  const double a = texels * cropSize / (contentSize * zoomScale);
  const double b = texels * (cropOrigin + cropSize * (zoomCentre - 0.5 / zoomScale)) - a * contentOrigin;
  if (std::abs(a - 1) * texels > kTexelCentreTolerance) return std::nullopt;
  if (std::abs(b - std::round(b)) >= kTexelCentreTolerance) return std::nullopt;
  return std::round(b);
}

// The whole-number texel offsets of a pixel-for-pixel mapping, across and down.
std::optional<std::pair<double, double>> pixelForPixelOffset(const CompositeUniforms& u, int screenWidth,
                                                             int screenHeight) {
  if (u.blurStrength > 0.001f && u.blurTaps > 1) return std::nullopt;
  const auto x = alignedAxis(screenWidth, u.cropOrigin.x, u.cropSize.x, u.zoomCenter.x, u.contentOrigin.x,
                             u.contentSize.x, u.zoomScale);
  const auto y = alignedAxis(screenHeight, u.cropOrigin.y, u.cropSize.y, u.zoomCenter.y, u.contentOrigin.y,
                             u.contentSize.y, u.zoomScale);
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

// The picture point (0…1 across the crop) that the kernel reads for canvas point (x, y).
std::pair<double, double> sourcePoint(const CompositeUniforms& u, double x, double y) {
  const double zoom = std::max(static_cast<double>(u.zoomScale), 0.0001);
  return {u.zoomCenter.x + ((x - u.contentOrigin.x) / u.contentSize.x - 0.5) / zoom,
          u.zoomCenter.y + ((y - u.contentOrigin.y) / u.contentSize.y - 0.5) / zoom};
}

}  // namespace

std::string_view CompositeVariant::outputDefines(Output output) {
  switch (output) {
    case Output::planes420:
      return "#define OUTPUT_PLANES 1\n";
    case Output::planes422p10:
      return "#define OUTPUT_PLANES 1\n#define PLANES_422_10 1\n";
    case Output::picture:
      break;
  }
  return {};
}

bool CompositeVariant::mapsPixelForPixel(const CompositeUniforms& u, int screenWidth, int screenHeight) {
  return pixelForPixelOffset(u, screenWidth, screenHeight).has_value();
}

bool CompositeVariant::mapsPixelForPixelFromCorner(const CompositeUniforms& u, int screenWidth, int screenHeight) {
  const auto offset = pixelForPixelOffset(u, screenWidth, screenHeight);
  return offset && offset->first == 0 && offset->second == 0;
}

std::optional<CompositeVariant> CompositeVariant::of(const CompositeUniforms& u, int screenWidth, int screenHeight) {
  if (u.bgMode < 0 || u.bgMode > kLastBackgroundMode || u.frameMode < 0 || u.frameMode > kLastFrameMode) {
    return std::nullopt;
  }
  CompositeVariant v;
  v.bgMode = u.bgMode;
  v.frameMode = u.frameMode;
  // The kernel's own tests, on the record's own float values.
  v.shadow = u.shadowRadius > 0.5f && u.shadowOpacity > 0.001f;
  v.border = u.borderWidth > 0.05f;
  v.motionBlur = u.blurStrength > 0.001f && u.blurTaps > 1;
  if (v.motionBlur) v.blurTaps = u.blurTaps;
  v.loupe = u.loupeRadius > 0.5f && u.loupePresence > 0.001f;
  const double upscale = static_cast<double>(u.zoomScale) * u.contentSize.x /
                         std::max(static_cast<double>(screenWidth) * u.cropSize.x, 1.0);
  const double amount = std::clamp((upscale - 1.0) * 0.6, 0.0, 1.0) * 1.1 * u.sharpen;
  v.sharpen = !(amount < kNoSharpening);
  v.exactFetch = mapsPixelForPixel(u, screenWidth, screenHeight);
  // Texels from one canvas pixel to the next along each axis.
  const double zoom = std::max(static_cast<double>(u.zoomScale), 0.0001);
  const double stepX = screenWidth * static_cast<double>(u.cropSize.x) / (u.contentSize.x * zoom);
  const double stepY = screenHeight * static_cast<double>(u.cropSize.y) / (u.contentSize.y * zoom);
  v.sharpensByBlock = v.sharpen && !v.motionBlur && !v.loupe && !v.exactFetch && amount >= kLeastBlockSharpening &&
                      stepX > 0 && stepX <= kMostBlockStep && stepY > 0 && stepY <= kMostBlockStep;
  return v;
}

CompositeVariant CompositeVariant::recordingOnly(const CompositeUniforms& u, const PixelArea& area) const {
  CompositeVariant v = *this;
  v.pixels = Pixels::recordingOnly;
  if (v.exactFetch && !area.isEmpty()) {
    // Off the picture's edge the kernel holds the point on the edge of the crop, between texels;
    // the mapping is affine, so the area's corner pixels tell for all of it.
    const double x0 = area.x + 0.5, y0 = area.y + 0.5;
    const double x1 = area.x + area.width - 0.5, y1 = area.y + area.height - 0.5;
    for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
      const auto [sx, sy] = sourcePoint(u, x, y);
      if (!(sx >= 0 && sx <= 1 && sy >= 0 && sy <= 1)) v.exactFetch = false;
    }
  }
  return v;
}

CompositeVariant CompositeVariant::withoutRecording() const {
  CompositeVariant v = *this;
  v.pixels = Pixels::withoutRecording;
  v.motionBlur = false;
  v.blurTaps = 0;
  v.loupe = false;
  v.sharpen = false;
  v.exactFetch = false;
  v.sharpensByBlock = false;
  v.planes = false;
  return v;
}

std::string CompositeVariant::defines() const {
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  return fmt::format(
      "#define BG_MODE {}\n#define FRAME_MODE {}\n#define HAS_SHADOW {}\n#define HAS_BORDER {}\n#define "
      "HAS_MOTION_BLUR {}\n"
      "#define HAS_LOUPE {}\n#define MAY_SHARPEN {}\n#define RECORDING_ONLY {}\n#define WITHOUT_RECORDING "
      "{}\n"
      "#define EXACT_FETCH {}\n{}{}{}{}",
      bgMode, frameMode, flag(shadow), flag(border), flag(motionBlur), flag(loupe), flag(sharpen),
      flag(pixels == Pixels::recordingOnly), flag(pixels == Pixels::withoutRecording), flag(exactFetch),
      // The taps fixed: their weights are worked out when the program is compiled and the loop
      // written out once for each. Left to the record, the loop's bound of 16 had it written out
      // sixteen times, each tap tested: twice the compile and the drawing of a blurred frame.
      motionBlur ? fmt::format("#define BLUR_TAPS {}\n", blurTaps) : std::string(),
      planes ? "#define SCREEN_PLANES 1\n" : "", outputDefines(output),
      sharpensByBlock && pixels == Pixels::recordingOnly && output != Output::picture
          ? "#define SHARPENS_BY_BLOCK true\n"
          : "");
}

}  // namespace vx
