#pragma once
// The last GPU pass of a movie frame: the finished BGRA picture turned into BT.709 limited-range
// Y'CbCr 4:2:0 planes, the encoder's own layout, so that the read-back moves 1.5 bytes a pixel
// instead of 4 and no conversion runs on the CPU. One thread per 2 × 2 block of pixels.

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>

#include "platform/gpu/GPUProgram.h"
#include "platform/gpu/GPUTexture.h"
#include "platform/media/PlanarPicture.h"
#include "render/GPU/RenderError.h"

namespace vx {

namespace gpu {
class GPUContext;
}

class PlanarConversion {
 public:
  // The arithmetic of the pass on one pixel (components 0…255): Y', Cb, Cr as stored, before the
  // chroma of a block is averaged.
  static std::array<std::uint8_t, 3> reference(std::uint8_t r, std::uint8_t g, std::uint8_t b);

  // Compiles the pass on `context`, the renderer's, on its thread.
  static std::expected<PlanarConversion, RenderError> make(gpu::GPUContext& context);

  // The planes of `picture` (BGRA8, even sides), waiting for the GPU.
  std::expected<std::shared_ptr<PlanarPicture>, RenderError> convert(const gpu::GPUTexture& picture);
  // The same in two steps, so that each can be timed on its own: the pass queued, then the planes
  // it wrote read back.
  std::expected<void, RenderError> draw(const gpu::GPUTexture& picture);
  std::expected<std::shared_ptr<PlanarPicture>, RenderError> readPlanes();

 private:
  explicit PlanarConversion(gpu::GPUContext& context, gpu::GPUProgram program)
      : context_(&context), program_(std::move(program)) {}
  std::expected<void, RenderError> planesFor(int width, int height);

  // Pictures handed out return here when their last holder (the encoder) lets go, so that the
  // frames of an export read back into the same few blocks of memory.
  struct Shelf {
    std::mutex mutex;
    std::vector<std::unique_ptr<PlanarPicture>> idle;
  };
  std::shared_ptr<PlanarPicture> recycledPicture(int width, int height);

  gpu::GPUContext* context_;
  gpu::GPUProgram program_;
  std::array<std::optional<gpu::GPUTexture>, 3> planes_;
  std::shared_ptr<Shelf> shelf_ = std::make_shared<Shelf>();
};

}  // namespace vx
