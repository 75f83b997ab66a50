#pragma once
// The output stage of a movie frame: the encoder's planes (BT.709 limited-range Y'CbCr, 4:2:0
// 8-bit for H.264 and HEVC, 4:2:2 10-bit for ProRes) as textures the frame is drawn into, a pass
// that turns a finished BGRA picture into them, and their read-back into pictures in the encoder's
// own layout, so that no conversion runs on the CPU and the read-back moves 1.5 (4:2:0) or 4
// (4:2:2 10-bit) bytes a pixel.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gpu/GPUProgram.h"
#include "platform/gpu/GPUTexture.h"
#include "platform/media/PlanarPicture.h"
#include "render/GPU/KernelSet.h"
#include "render/GPU/RenderError.h"

namespace vx {

namespace gpu {
class GPUContext;
}

class PlanarConversion {
 public:
  // The arithmetic of the output on one pixel (components 0…255): Y', Cb, Cr as stored, before the
  // chroma of a block is averaged; 8-bit codes, and the 10-bit codes of 4:2:2.
  static std::array<std::uint8_t, 3> reference(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  static std::array<std::uint16_t, 3> reference10(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  // The planes on `context`, the renderer's, on its thread. The pass is compiled at its first
  // draw(): a frame drawn into the planes directly never needs it, and on a software rasteriser a
  // compile for each slot of an export holds up its first frame.
  static std::expected<PlanarConversion, RenderError> make(
      gpu::GPUContext& context, PlanarPicture::Format format = PlanarPicture::Format::yuv420p8);

  PlanarPicture::Format format() const { return format_; }

  // The planes' textures for a frame of `width` × `height`, made when the size is new and kept.
  std::expected<OutputPlanes, RenderError> planes(int width, int height);

  // The planes of `picture` (BGRA8), waiting for the GPU.
  std::expected<std::shared_ptr<PlanarPicture>, RenderError> convert(const gpu::GPUTexture& picture);
  // The same in two steps, so that each can be timed on its own: the pass queued, then the planes
  // it wrote read back. readPlanes() also reads planes a frame was drawn into directly.
  std::expected<void, RenderError> draw(const gpu::GPUTexture& picture);
  std::expected<std::shared_ptr<PlanarPicture>, RenderError> readPlanes();
  // A picture for the planes of a frame of `width` × `height`, its contents unset: one the encoder
  // has let go where there is one, else a new one.
  std::shared_ptr<PlanarPicture> picture(int width, int height);
  // Pictures handed out from now on come back to `other`'s shelf and are taken from it (those out
  // before are let go when they return). The slots of an export share one, so that the pictures
  // made are as many as are held at once across all of them, not as many for each slot: a 1080p
  // picture is some 3 MB of memory mapped and cleared as it is made.
  void sharePicturesWith(PlanarConversion& other);

 private:
  PlanarConversion(gpu::GPUContext& context, PlanarPicture::Format format)
      : context_(&context), format_(format) {}
  std::expected<const gpu::GPUProgram*, RenderError> program();

  // Pictures handed out return here when their last holder (the encoder) lets go, so that the
  // frames of an export read back into the same few blocks of memory.
  struct Shelf {
    std::mutex mutex;
    std::vector<std::unique_ptr<PlanarPicture>> idle;
    // The conversions that take from it.
    std::size_t sharers = 1;
  };
  std::shared_ptr<PlanarPicture> recycledPicture(int width, int height);

  gpu::GPUContext* context_;
  PlanarPicture::Format format_;
  std::optional<gpu::GPUProgram> program_;
  std::array<std::optional<gpu::GPUTexture>, 3> planes_;
  std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
};

}  // namespace vx
