#pragma once
// A GPU texture of one of the layer's pixel formats: 2D colour and matte pictures, 3D colour tables.
// Rows run top to bottom; BGRA8 bytes are blue, green, red, alpha in memory.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <vector>

#include "platform/gpu/GPUError.h"

namespace vx::gpu {

class ContextCore;
class GPUContext;

enum class PixelFormat {
  bgra8,    // 8-bit blue, green, red, alpha; sampled as red, green, blue, alpha
  // The same bytes held in their own order, red and blue swapped by the sampler: filled and read
  // back by plain copies (a texture that only takes decoded pictures), but seen with red and blue
  // swapped where bound as an image.
  bgra8Sampled,
  r8,       // one 8-bit channel
  r16,      // one 16-bit unsigned normalised channel (10-bit codes of the encoder's planes)
  r16f,     // one half float
  r32f,     // one float
  rgba32f,  // four floats (colour tables)
};

// Bytes one texel of the format takes in memory.
int bytesPerPixel(PixelFormat format);

class GPUTexture {
 public:
  // A 2D texture; sides below 1 are raised to 1.
  static std::expected<GPUTexture, GPUError> make2D(GPUContext& context, int width, int height, PixelFormat format);
  // A 3D texture of side n (colour tables).
  static std::expected<GPUTexture, GPUError> make3D(GPUContext& context, int width, int height, int depth,
                                                    PixelFormat format);

  GPUTexture() = default;
  GPUTexture(GPUTexture&& other) noexcept;
  GPUTexture& operator=(GPUTexture&& other) noexcept;
  ~GPUTexture();

  int width() const { return width_; }
  int height() const { return height_; }
  int depth() const { return depth_; }
  PixelFormat format() const { return format_; }
  bool isValid() const { return name_ != 0; }
  // The GL name, for binding by the layer's programs.
  unsigned name() const { return name_; }

  // Fills the whole texture from tightly packed rows (or rows `bytesPerRow` apart; the last row
  // need only be as long as the texture is wide). Only on the owning thread or one whose context
  // shares with the owner's (GPUContext::createShared); the same holds for the read-backs.
  std::expected<void, GPUError> upload(std::span<const std::uint8_t> bytes, int bytesPerRow = 0);
  // The same over the rectangle at (x, y), `width` × `height` texels within the texture (2D only),
  // after every earlier pass's writes to it. Like a pass that writes the texture as an image, it
  // changes the texels and not the handle.
  std::expected<void, GPUError> upload(int x, int y, int width, int height, std::span<const std::uint8_t> bytes,
                                       int bytesPerRow = 0) const;
  // The whole texture's texels, rows top to bottom, tightly packed. Waits for the GPU.
  std::expected<std::vector<std::uint8_t>, GPUError> readBack() const;
  // The same into memory the caller keeps (at least the texels' size), so that a read-back per
  // frame allocates nothing.
  std::expected<void, GPUError> readBack(std::span<std::uint8_t> into) const;
  // The rectangle at (x, y), `width` × `height` texels within the texture (2D only), into rows
  // `bytesPerRow` apart (0: tightly packed) from the start of `into`.
  std::expected<void, GPUError> readBack(int x, int y, int width, int height, std::span<std::uint8_t> into,
                                         int bytesPerRow = 0) const;

 private:
  GPUTexture(std::shared_ptr<ContextCore> core, unsigned name, int width, int height, int depth,
             PixelFormat format);
  void release();
  // The bytes of all the texture's texels, tightly packed.
  std::size_t byteSize() const;
  // Whether the rectangle lies within the texture (2D only) and its rows, `bytesPerRow` apart,
  // fit in `bytes` bytes of memory.
  bool holds(int x, int y, int width, int height, int bytesPerRow, std::size_t bytes) const;

  std::shared_ptr<ContextCore> core_;
  unsigned name_ = 0;
  int width_ = 0;
  int height_ = 0;
  int depth_ = 0;
  PixelFormat format_ = PixelFormat::bgra8;
};

}  // namespace vx::gpu
