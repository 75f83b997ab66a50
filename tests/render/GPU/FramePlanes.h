#pragma once
// Frames drawn as 4:2:0 planes and read back, for the tests that compare the CPU's drawing of a
// frame with the GPU program's.

#include <gtest/gtest.h>

#include "core/Project/DemoProject.h"
#include "platform/gpu/GPUTexture.h"
#include "render/Export/PlanarConversion.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/KernelSet.h"
#include "render/GPU/PlanesInMemory.h"

namespace vx::testing {

// A frame drawn through the renderer as planes of `picture`'s size; its interior on the CPU where
// `onCPU` gives the screen picture's pixels.
inline auto framePlanes(GLRenderer& renderer, const FrameState& state, const DemoProject& project,
                        const gpu::GPUTexture& screen, const gpu::GPUTexture& picture, const PixelBuffer* onCPU) {
  auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv420p8);
  EXPECT_TRUE(planar);
  auto planes = planar->planes(picture.width(), picture.height());
  EXPECT_TRUE(planes);
  EXPECT_TRUE(renderer.renderPlanes(state, project, {.screen = &screen, .screenPixels = onCPU}, *planes,
                                    picture, true));
  auto read = planar->readPlanes();
  EXPECT_TRUE(read);
  return *read;
}

// The composite pass of `u` alone, by `kernels`, into planes of `width` × `height`; on the CPU
// where `onCPU` gives the screen picture's pixels.
inline auto compositePlanes(GLRenderer& renderer, const KernelSet& kernels, const CompositeUniforms& u,
                            const gpu::GPUTexture& screen, const gpu::GPUTexture& blank, int width, int height,
                            const PixelBuffer* onCPU) {
  auto planar = PlanarConversion::make(renderer.device(), PlanarPicture::Format::yuv420p8);
  EXPECT_TRUE(planar);
  auto planes = planar->planes(width, height);
  EXPECT_TRUE(planes);
  EXPECT_TRUE(kernels.composite(u, screen, blank, *planes, nullptr, onCPU));
  auto read = planar->readPlanes();
  EXPECT_TRUE(read);
  return *read;
}

// The same in planes of `format` held in memory, as an export's frames are: what the CPU draws goes
// there, and what the GPU draws is read back over it.
inline PlanarPicture compositePlanesInMemory(gpu::GPUContext& context, const KernelSet& kernels,
                                             const CompositeUniforms& u, const gpu::GPUTexture& screen,
                                             const gpu::GPUTexture& blank, int width, int height,
                                             const PixelBuffer* onCPU, PlanarPicture::Format format) {
  auto planar = PlanarConversion::make(context, format);
  EXPECT_TRUE(planar);
  auto planes = planar->planes(width, height);
  EXPECT_TRUE(planes);
  PlanesInMemory memory(planar->picture(width, height));
  const OutputPlanes into{planes->format, planes->luma, planes->cb, planes->cr, &memory};
  EXPECT_TRUE(kernels.composite(u, screen, blank, into, nullptr, onCPU));
  EXPECT_TRUE(context.finish());
  EXPECT_TRUE(memory.readBack(into));
  return *memory.picture();
}

}  // namespace vx::testing
