#pragma once
// Puts a grabbed BGRX picture into a BGRA frame of the output size: copied when the sizes agree,
// else scaled to fit inside, keeping its shape, centred on black. Alpha comes out opaque.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/media/PixelBuffer.h"

namespace vx {

class FrameScaler {
 public:
  FrameScaler(int outputWidth, int outputHeight);
  ~FrameScaler();
  FrameScaler(const FrameScaler&) = delete;
  FrameScaler& operator=(const FrameScaler&) = delete;

  // `pixels` holds `height` rows of `bytesPerRow` bytes. Nothing when memory runs out.
  std::shared_ptr<PixelBuffer> frame(std::span<const std::uint8_t> pixels, int width, int height,
                                     int bytesPerRow);

  // The rectangle of the output a `width` × `height` picture fills: x, y, width, height.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Placement&) const = default;
  };
  static Placement fit(int width, int height, int outputWidth, int outputHeight);

 private:
  const int outputWidth_;
  const int outputHeight_;
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace vx
