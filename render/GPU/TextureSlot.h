#pragma once
// Textures kept from frame to frame and filled anew each frame: made only when the picture's size
// or format changes, through the context given (the renderer's, or one that shares with it on
// another thread), so that frames in flight upload into the same few textures for a whole run.

#include <optional>

#include "platform/gpu/GPUTexture.h"
#include "platform/media/PixelBuffer.h"
#include "render/GPU/MatteBuffer.h"

namespace vx::gpu {
class GPUContext;
}

namespace vx::TextureSlot {

// `slot` holds a texture of this size and format after it; false when one cannot be made.
bool fit(gpu::GPUContext& context, std::optional<gpu::GPUTexture>& slot, int width, int height,
         gpu::PixelFormat format);
// A BGRA picture into `slot`, held as `bgra8Sampled` (copied in as it is: the kernels sample the
// pictures they are given, and KernelSet::copy turns one into the usual order); false for an
// invalid picture or a refused upload.
bool upload(gpu::GPUContext& context, std::optional<gpu::GPUTexture>& slot, const PixelBuffer& picture);
// The matte in its own one-channel format; false for a format without one.
bool upload(gpu::GPUContext& context, std::optional<gpu::GPUTexture>& slot, const MatteBuffer& matte);
// The texture format of a matte's, if there is one.
std::optional<gpu::PixelFormat> matteFormat(MatteBuffer::Format format);

}  // namespace vx::TextureSlot
