#include "platform/display/x11/FrameScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx {
namespace {

constexpr int weightBits = 14;
constexpr int one = 1 << weightBits;
// Vertical sums keep 8 fractional bits in 16-bit values; the horizontal pass drops them.
constexpr int rowShift = weightBits - 8;
constexpr int columnShift = weightBits + 8;
// Frames wait in the encoder's queue and the stream keeps the last one; a fresh 1080p buffer costs
// its page faults on every grab, a handful kept for reuse does not.
constexpr std::size_t pooledFrames = 4;

}  // namespace

FrameScaler::FrameScaler(int outputWidth, int outputHeight, SourceAlpha sourceAlpha)
    : outputWidth_(outputWidth),
      outputHeight_(outputHeight),
      sourceAlpha_(sourceAlpha),
      pool_(outputWidth, outputHeight, pooledFrames) {}

FrameScaler::Placement FrameScaler::fit(int width, int height, int outputWidth, int outputHeight) {
  if (width <= 0 || height <= 0 || outputWidth <= 0 || outputHeight <= 0) return {};
  const double factor =
      std::min(static_cast<double>(outputWidth) / width, static_cast<double>(outputHeight) / height);
  const int w = std::clamp(static_cast<int>(std::lround(width * factor)), 1, outputWidth);
  const int h = std::clamp(static_cast<int>(std::lround(height * factor)), 1, outputHeight);
  return {(outputWidth - w) / 2, (outputHeight - h) / 2, w, h};
}

std::vector<FrameScaler::Taps> FrameScaler::taps(int sourceLength, int targetLength) {
  std::vector<Taps> result(static_cast<std::size_t>(targetLength));
  const double scale = static_cast<double>(sourceLength) / targetLength;
  for (int d = 0; d < targetLength; ++d) {
    const double start = d * scale;
    const double end = std::min((d + 1) * scale, static_cast<double>(sourceLength));
    const int first = std::clamp(static_cast<int>(std::floor(start)), 0, sourceLength - 1);
    const int last = std::clamp(static_cast<int>(std::ceil(end)) - 1, first, sourceLength - 1);
    Taps& taps = result[static_cast<std::size_t>(d)];
    taps.first = first;
    int total = 0;
    for (int i = first; i <= last; ++i) {
      const double cover = std::min(end, i + 1.0) - std::max(start, static_cast<double>(i));
      const auto weight = static_cast<std::uint16_t>(std::lround(std::max(cover, 0.0) / scale * one));
      taps.weights.push_back(weight);
      total += weight;
    }
    // Rounding leftovers go to the largest tap, so that flat colours stay exactly flat.
    auto largest = std::ranges::max_element(taps.weights);
    *largest = static_cast<std::uint16_t>(*largest + (one - total));
  }
  return result;
}

std::shared_ptr<PixelBuffer> FrameScaler::frame(std::span<const std::uint8_t> pixels, int width, int height,
                                                int bytesPerRow) {
  std::shared_ptr<PixelBuffer> out = pool_.take();
  if (!out) return nullptr;
  std::uint8_t* const base = out->bytes.data();
  const auto outRow = static_cast<std::size_t>(out->bytesPerRow);

  if (width == outputWidth_ && height == outputHeight_) {
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(y) * bytesPerRow;
      std::uint8_t* to = base + static_cast<std::size_t>(y) * outRow;
      if (sourceAlpha_ == SourceAlpha::opaque) {
        std::memcpy(to, from, static_cast<std::size_t>(width) * 4);
        continue;
      }
      // Whole pixels at a time, which the compiler turns into vector loads and stores.
      for (int x = 0; x < width; ++x) {
        std::uint32_t pixel;
        std::memcpy(&pixel, from + x * 4, 4);
        pixel |= 0xff000000u;
        std::memcpy(to + x * 4, &pixel, 4);
      }
    }
    return out;
  }

  // Black and opaque everywhere (the buffer may hold an earlier frame), then the picture in its place.
  for (std::size_t i = 0; i < out->bytes.size(); i += 4) {
    base[i] = base[i + 1] = base[i + 2] = 0;
    base[i + 3] = 255;
  }
  const Placement place = fit(width, height, outputWidth_, outputHeight_);
  if (place.width == 0) return out;
  if (width != sourceWidth_ || height != sourceHeight_ ||
      columns_.size() != static_cast<std::size_t>(place.width)) {
    columns_ = taps(width, place.width);
    rows_ = taps(height, place.height);
    sourceWidth_ = width;
    sourceHeight_ = height;
  }
  const auto rowValues = static_cast<std::size_t>(width) * 4;
  rowSum_.resize(rowValues);
  std::vector<std::uint32_t> accumulator(rowValues);
  for (int y = 0; y < place.height; ++y) {
    const Taps& rowTaps = rows_[static_cast<std::size_t>(y)];
    std::ranges::fill(accumulator, 0u);
    for (std::size_t k = 0; k < rowTaps.weights.size(); ++k) {
      const std::uint8_t* from =
          pixels.data() + static_cast<std::size_t>(rowTaps.first + static_cast<int>(k)) * bytesPerRow;
      const std::uint32_t weight = rowTaps.weights[k];
      for (std::size_t i = 0; i < rowValues; ++i) accumulator[i] += from[i] * weight;
    }
    for (std::size_t i = 0; i < rowValues; ++i)
      rowSum_[i] = static_cast<std::uint16_t>(accumulator[i] >> rowShift);

    std::uint8_t* to =
        base + static_cast<std::size_t>(place.y + y) * outRow + static_cast<std::size_t>(place.x) * 4;
    for (int x = 0; x < place.width; ++x) {
      const Taps& columnTaps = columns_[static_cast<std::size_t>(x)];
      std::uint32_t b = 0, g = 0, r = 0;
      const std::uint16_t* from = rowSum_.data() + static_cast<std::size_t>(columnTaps.first) * 4;
      for (std::size_t k = 0; k < columnTaps.weights.size(); ++k, from += 4) {
        const std::uint32_t weight = columnTaps.weights[k];
        b += from[0] * weight;
        g += from[1] * weight;
        r += from[2] * weight;
      }
      constexpr std::uint32_t half = 1u << (columnShift - 1);
      to[x * 4] = static_cast<std::uint8_t>(std::min<std::uint32_t>((b + half) >> columnShift, 255));
      to[x * 4 + 1] = static_cast<std::uint8_t>(std::min<std::uint32_t>((g + half) >> columnShift, 255));
      to[x * 4 + 2] = static_cast<std::uint8_t>(std::min<std::uint32_t>((r + half) >> columnShift, 255));
    }
  }
  return out;
}

}  // namespace vx
