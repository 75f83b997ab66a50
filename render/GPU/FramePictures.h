#pragma once
// The pictures one frame is drawn from (GLRenderer::render()), beside its FrameState and project:
// the screen picture, the camera with its matte and colour table, and the background.

#include <functional>

namespace vx {

namespace gpu {
class GPUTexture;
}

struct PixelArea;
struct PixelBuffer;
struct ScreenPlanes;

struct FramePictures {
  // The screen picture: a BGRA texture or the decoder's planes, one of the two.
  const gpu::GPUTexture* screen = nullptr;
  const ScreenPlanes* screenPlanes = nullptr;
  // What `screen` holds, in memory, when given: on a software rasteriser the region effects (and
  // the picture's interior, as planes or as a BGRA picture) are then drawn from it on the CPU.
  const PixelBuffer* screenPixels = nullptr;
  // When given, `screen` (of the picture's size and format) does not hold `screenPixels` yet: it is
  // called with the texels a pass on the GPU may read before that pass reads `screen`, and never
  // where the CPU draws every pixel that would read them.
  std::function<bool(const PixelArea& texels)> uploadScreen{};
  // The camera picture (BGRA), its matte (one channel) and its colour table (3D); each left out
  // where absent or not valid, the matte and the table without the camera.
  const gpu::GPUTexture* camera = nullptr;
  const gpu::GPUTexture* cameraMatte = nullptr;
  const gpu::GPUTexture* cameraLUT = nullptr;
  // The background image; a black one where absent or not valid.
  const gpu::GPUTexture* background = nullptr;
};

}  // namespace vx
