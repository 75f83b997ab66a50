#include "render/GPU/CompositeVariant.h"

#include <algorithm>
#include <cmath>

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

// Along one axis: the texel coordinate X(p) = a·p + b that the kernel computes for canvas
// coordinate p, which must be p itself plus a whole number.
bool alignedAxis(double texels, double cropOrigin, double cropSize, double zoomCentre, double contentOrigin,
                 double contentSize, double zoomScale) {
  if (!(contentSize > 0) || !(zoomScale > 0) || !(texels > 0)) return false;
  const double a = texels * cropSize / (contentSize * zoomScale);
  const double b = texels * (cropOrigin + cropSize * (zoomCentre - 0.5 / zoomScale)) - a * contentOrigin;
  if (std::abs(a - 1) * texels > kTexelCentreTolerance) return false;
  return std::abs(b - std::round(b)) < kTexelCentreTolerance;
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
  if (u.blurStrength > 0.001f && u.blurTaps > 1) return false;
  return alignedAxis(screenWidth, u.cropOrigin.x, u.cropSize.x, u.zoomCenter.x, u.contentOrigin.x, u.contentSize.x,
                     u.zoomScale) &&
         alignedAxis(screenHeight, u.cropOrigin.y, u.cropSize.y, u.zoomCenter.y, u.contentOrigin.y,
                     u.contentSize.y, u.zoomScale);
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
  return v;
}

std::string CompositeVariant::defines() const {
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  return fmt::format(
      "#define BG_MODE {}\n#define FRAME_MODE {}\n#define HAS_SHADOW {}\n#define HAS_BORDER {}\n#define "
      "HAS_MOTION_BLUR {}\n"
      "#define HAS_LOUPE {}\n#define MAY_SHARPEN {}\n#define PICTURE_ONLY {}\n#define EXACT_FETCH {}\n{}{}",
      bgMode, frameMode, flag(shadow), flag(border), flag(motionBlur), flag(loupe), flag(sharpen),
      flag(pictureOnly), flag(exactFetch), planes ? "#define SCREEN_PLANES 1\n" : "", outputDefines(output));
}

}  // namespace vx
