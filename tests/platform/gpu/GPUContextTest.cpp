#include "platform/gpu/GPUContext.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/gpu/GPUFence.h"
#include "platform/gpu/GPUProgram.h"
#include "platform/gpu/GPUTexture.h"
#include "platform/gpu/GPUTimer.h"

namespace vx::gpu {
namespace {

TEST(GPUContext, HeadlessContextBelongsToTheThreadThatMadeIt) {
  auto context = GPUContext::create();
  ASSERT_TRUE(context.has_value()) << context.error().message();
  EXPECT_FALSE((*context)->rendererName().empty());
  auto texture = GPUTexture::make2D(**context, 4, 4, PixelFormat::bgra8);
  ASSERT_TRUE(texture.has_value());

  // Another thread may neither make the context current nor upload; a texture it drops is
  // deleted by the owner later.
  bool madeCurrent = true;
  bool uploaded = true;
  std::thread other([&] {
    madeCurrent = (*context)->makeCurrent();
    const std::uint8_t pixel[64] = {};
    uploaded = texture->upload(pixel).has_value();
    GPUTexture dropped = std::move(*texture);
  });
  other.join();
  EXPECT_FALSE(madeCurrent);
  EXPECT_FALSE(uploaded);
  EXPECT_TRUE((*context)->makeCurrent());
  EXPECT_FALSE((*context)->takeErrors());
}

TEST(GPUContext, FencesSignalAndTimersMeasureAComputePass) {
  auto context = GPUContext::create();
  ASSERT_TRUE(context.has_value());
  auto program = GPUProgram::compile(**context, R"(#version 430 core
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0, rgba8) uniform writeonly image2D outTex;
void main() { imageStore(outTex, ivec2(gl_GlobalInvocationID.xy), vec4(1.0, 0.5, 0.0, 1.0)); }
)");
  ASSERT_TRUE(program.has_value()) << program.error().message();
  EXPECT_EQ(program->localSizeX(), 8);
  auto texture = GPUTexture::make2D(**context, 16, 16, PixelFormat::bgra8);
  GPUTimer timer(**context);
  timer.begin();
  program->use({});
  program->bindImage(0, *texture, ImageAccess::write);
  program->dispatch(2, 2);
  timer.end();
  GPUFence fence = GPUFence::insert(**context);
  ASSERT_TRUE(fence.wait().has_value());
  EXPECT_TRUE(fence.isSignalled());
  EXPECT_TRUE(timer.nanoseconds().has_value());
  auto bytes = texture->readBack();
  ASSERT_TRUE(bytes.has_value());
  // Red 1, green 0.5, blue 0 reads back as blue, green, red, alpha.
  EXPECT_EQ((*bytes)[0], 0);
  EXPECT_NEAR((*bytes)[1], 128, 1);
  EXPECT_EQ((*bytes)[2], 255);

  auto broken = GPUProgram::compile(**context, "#version 430 core\nvoid main() { nope }\n");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().kind(), GPUError::Kind::shaderCompilation);
  EXPECT_FALSE(broken.error().detail().empty());
}

// A second thread with a context that shares the first one's uploads into its textures and reads
// them back; a fence from either side is waited for on the other. A thread whose context shares
// nothing with the owner is still refused.
TEST(GPUContext, ASharedContextUsesTheOwnersTexturesAndFencesOnItsOwnThread) {
  auto owner = GPUContext::create();
  ASSERT_TRUE(owner.has_value()) << owner.error().message();
  auto program = GPUProgram::compile(**owner, R"(#version 430 core
layout(local_size_x = 4, local_size_y = 4) in;
layout(binding = 0, rgba8) uniform readonly image2D inTex;
layout(binding = 1, rgba8) uniform writeonly image2D outTex;
void main() {
  ivec2 p = ivec2(gl_GlobalInvocationID.xy);
  imageStore(outTex, p, vec4(1.0) - imageLoad(inTex, p));
}
)");
  ASSERT_TRUE(program.has_value()) << program.error().message();
  auto in = GPUTexture::make2D(**owner, 4, 4, PixelFormat::bgra8);
  auto out = GPUTexture::make2D(**owner, 4, 4, PixelFormat::bgra8);
  ASSERT_TRUE(in && out);

  std::vector<std::uint8_t> pixels(64);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 3);
  bool uploaded = false, strangerUploaded = true;
  std::thread uploader([&] {
    auto shared = GPUContext::createShared(**owner);
    ASSERT_TRUE(shared.has_value()) << shared.error().message();
    uploaded = in->upload(pixels).has_value() && GPUFence::insert(**shared).wait().has_value();
    auto stranger = GPUContext::create();
    ASSERT_TRUE(stranger.has_value());
    strangerUploaded = in->upload(pixels).has_value();
  });
  uploader.join();
  EXPECT_TRUE(uploaded);
  EXPECT_FALSE(strangerUploaded);

  ASSERT_TRUE((*owner)->makeCurrent());
  program->use({});
  program->bindImage(0, *in, ImageAccess::read);
  program->bindImage(1, *out, ImageAccess::write);
  program->dispatch(1, 1);
  GPUFence drawn = GPUFence::insert(**owner);
  std::expected<std::vector<std::uint8_t>, GPUError> readBack =
      std::unexpected(GPUError(GPUError::Kind::readBack, ""));
  bool waited = false;
  std::thread reader([&] {
    auto shared = GPUContext::createShared(**owner);
    ASSERT_TRUE(shared.has_value());
    waited = drawn.wait().has_value();
    readBack = out->readBack();
  });
  reader.join();
  EXPECT_TRUE(waited);
  ASSERT_TRUE(readBack.has_value()) << readBack.error().message();
  for (std::size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ((*readBack)[i], 255 - pixels[i]) << i;
  EXPECT_TRUE((*owner)->makeCurrent());
  EXPECT_FALSE((*owner)->takeErrors());
}

}  // namespace
}  // namespace vx::gpu
