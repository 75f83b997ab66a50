#include "platform/display/x11/FrameScaler.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace vx {

struct FrameScaler::Context {
  SwsContext* sws = nullptr;
  ~Context() { sws_freeContext(sws); }
};

FrameScaler::FrameScaler(int outputWidth, int outputHeight)
    : outputWidth_(outputWidth), outputHeight_(outputHeight), context_(std::make_unique<Context>()) {}

FrameScaler::~FrameScaler() = default;

FrameScaler::Placement FrameScaler::fit(int width, int height, int outputWidth, int outputHeight) {
  if (width <= 0 || height <= 0 || outputWidth <= 0 || outputHeight <= 0) return {};
  const double factor =
      std::min(static_cast<double>(outputWidth) / width, static_cast<double>(outputHeight) / height);
  const int w = std::clamp(static_cast<int>(std::lround(width * factor)), 1, outputWidth);
  const int h = std::clamp(static_cast<int>(std::lround(height * factor)), 1, outputHeight);
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

std::shared_ptr<PixelBuffer> FrameScaler::frame(std::span<const std::uint8_t> pixels, int width, int height,
                                                int bytesPerRow) {
  std::shared_ptr<PixelBuffer> out;
  try {
    out = std::make_shared<PixelBuffer>(PixelBuffer::make(outputWidth_, outputHeight_));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::uint8_t* const base = out->bytes.data();
  const int outRow = out->bytesPerRow;

  if (width == outputWidth_ && height == outputHeight_) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * bytesPerRow;
      std::uint8_t* to = base + static_cast<std::size_t>(y) * outRow;
      std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
      for (int x = 3; x < width * 4; x += 4) to[x] = 255;
    }
    return out;
  }

  // Black and opaque everywhere, then the picture in its place.
  for (std::size_t i = 3; i < out->bytes.size(); i += 4) out->bytes[i] = 255;
  const Placement place = fit(width, height, outputWidth_, outputHeight_);
  if (place.width == 0) return out;
  context_->sws =
      sws_getCachedContext(context_->sws, width, height, AV_PIX_FMT_BGR0, place.width, place.height,
                           AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!context_->sws) return out;
  const std::uint8_t* source[4] = {pixels.data(), nullptr, nullptr, nullptr};
  const int sourceStride[4] = {bytesPerRow, 0, 0, 0};
  std::uint8_t* target[4] = {
      base + static_cast<std::size_t>(place.y) * outRow + static_cast<std::size_t>(place.x) * 4, nullptr,
      nullptr, nullptr};
  const int targetStride[4] = {outRow, 0, 0, 0};
  sws_scale(context_->sws, source, sourceStride, 0, height, target, targetStride);
  return out;
}

}  // namespace vx
