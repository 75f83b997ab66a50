#include "platform/camera/v4l2/V4L2FormatChoice.h"

#include <linux/videodev2.h>

#include <tuple>

namespace vx::V4L2FormatChoice {

namespace {
// Rates within this of the asked one count as reaching it (29.97 for 30).
constexpr double kRateSlack = 0.1;
}  // namespace

bool canRead(std::uint32_t pixelFormat) {
  return pixelFormat == V4L2_PIX_FMT_MJPEG || pixelFormat == V4L2_PIX_FMT_YUYV;
}

std::optional<V4L2Offer> choose(std::span<const V4L2Offer> offers, const CameraRequest& request) {
  // Smaller tuples are better.
  const auto rank = [&](const V4L2Offer& o) {
    const std::int64_t area = static_cast<std::int64_t>(o.width) * o.height;
    const bool covers = o.width >= request.width && o.height >= request.height;
    const bool reaches = o.framesPerSecond + kRateSlack >= request.framesPerSecond;
    return std::make_tuple(covers ? 0 : 1, covers ? area : -area, reaches ? 0 : 1,
                           reaches ? o.framesPerSecond : -o.framesPerSecond,
                           o.pixelFormat == V4L2_PIX_FMT_YUYV ? 0 : 1);
  };
  std::optional<V4L2Offer> best;
  for (const V4L2Offer& offer : offers) {
    if (!canRead(offer.pixelFormat) || offer.width <= 0 || offer.height <= 0 || offer.framesPerSecond <= 0)
      continue;
    if (!best || rank(offer) < rank(*best)) best = offer;
  }
  return best;
}

}  // namespace vx::V4L2FormatChoice
