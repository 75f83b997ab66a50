#pragma once
// A GPU context and the compiled kernels for tests that draw small frames on llvmpipe and read
// the pixels back.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "platform/gpu/GPUContext.h"
#include "platform/gpu/GPUTexture.h"
#include "platform/media/PixelBuffer.h"

namespace vx::testing {

struct BGRA {
  int b = 0, g = 0, r = 0, a = 0;
  bool operator==(const BGRA&) const = default;
};

inline std::unique_ptr<gpu::GPUContext> makeContext() {
  auto context = gpu::GPUContext::create();
  if (!context) ADD_FAILURE() << context.error().message();
  return context ? std::move(*context) : nullptr;
}

inline PixelBuffer solidPicture(int width, int height, BGRA c) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (std::size_t i = 0; i < p.bytes.size(); i += 4) {
    p.bytes[i] = static_cast<std::uint8_t>(c.b);
    p.bytes[i + 1] = static_cast<std::uint8_t>(c.g);
    p.bytes[i + 2] = static_cast<std::uint8_t>(c.r);
    p.bytes[i + 3] = static_cast<std::uint8_t>(c.a);
  }
  return p;
}

// Black and white squares of `cell` pixels.
inline PixelBuffer checkerboard(int width, int height, int cell) {
  PixelBuffer p = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t v = ((x / cell + y / cell) % 2) ? 255 : 0;
      std::uint8_t* px = &p.bytes[static_cast<std::size_t>(y * width + x) * 4];
      px[0] = px[1] = px[2] = v;
      px[3] = 255;
    }
  }
  return p;
}

inline gpu::GPUTexture uploaded(gpu::GPUContext& context, const PixelBuffer& picture) {
  auto texture = gpu::GPUTexture::make2D(context, picture.width, picture.height, gpu::PixelFormat::bgra8);
  EXPECT_TRUE(texture.has_value());
  EXPECT_TRUE(texture->upload(picture.bytes, picture.bytesPerRow).has_value());
  return std::move(*texture);
}

inline BGRA pixelAt(const std::vector<std::uint8_t>& bytes, int width, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(y * width + x) * 4;
  return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
}

inline BGRA pixelAt(const PixelBuffer& p, int x, int y) {
  const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(p.bytesPerRow) + static_cast<std::size_t>(x) * 4;
  return {p.bytes[i], p.bytes[i + 1], p.bytes[i + 2], p.bytes[i + 3]};
}

inline void PrintTo(const BGRA& c, std::ostream* os) { *os << "(b " << c.b << ", g " << c.g << ", r " << c.r << ", a " << c.a << ")"; }

}  // namespace vx::testing
