#pragma once
// Puts a grabbed BGRX picture into a BGRA frame of the output size: copied when the sizes agree,
// else scaled to fit inside, keeping its shape, centred on black. Alpha comes out opaque (set here
// unless the source's is already). Scaling
// averages the source pixels each output pixel covers (a box filter), separably.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/display/x11/PixelBufferPool.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

class FrameScaler {
 public:
  enum class SourceAlpha { undefined, opaque };
  FrameScaler(int outputWidth, int outputHeight, SourceAlpha sourceAlpha = SourceAlpha::undefined);

  // `pixels` holds `height` rows of `bytesPerRow` bytes. Nothing when memory runs out. The frame's
  // buffer is used again for a later frame once every copy of the pointer has gone.
  std::shared_ptr<PixelBuffer> frame(std::span<const std::uint8_t> pixels, int width, int height,
                                     int bytesPerRow);

  // The rectangle of the output a `width` × `height` picture fills: x, y, width, height.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
  };
  static Placement fit(int width, int height, int outputWidth, int outputHeight);

 private:
  // The source pixels one output pixel covers along one axis, with 14-bit weights summing to one.
  struct Taps {
    int first = 0;
    std::vector<std::uint16_t> weights;
  };
  static std::vector<Taps> taps(int sourceLength, int targetLength);

  const int outputWidth_;
  const int outputHeight_;
  const SourceAlpha sourceAlpha_;
  // Cached for the last source size.
  int sourceWidth_ = 0;
  int sourceHeight_ = 0;
  std::vector<Taps> columns_;
  std::vector<Taps> rows_;
  std::vector<std::uint16_t> rowSum_;
  PixelBufferPool pool_;
};

}  // namespace vx
