#include "platform/gpu/GPUContext.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A rectangle's upload and read-back take it only where it lies in the texture and its rows fit
// the memory given, the last row only as long as the rectangle is wide; what they take round-trips.
TEST(GPUContext, RectanglesUploadAndReadBackOnlyWhereTheyFit) {
  auto context = GPUContext::create();
  ASSERT_TRUE(context.has_value()) << context.error().message();
  auto texture = GPUTexture::make2D(**context, 16, 8, PixelFormat::bgra8);
  ASSERT_TRUE(texture.has_value());
  struct Case {
    const char* name;
    int x, y, width, height, bytesPerRow;
    std::size_t bytes;
    bool fits;
  };
  const Case cases[] = {
      {"tightly packed", 2, 1, 4, 3, 0, 4 * 3 * 4, true},
      {"rows apart, last row short", 0, 0, 3, 2, 40, 40 + 12, true},
      {"one byte too few", 0, 0, 3, 2, 40, 40 + 11, false},
      {"to the far corner", 12, 6, 4, 2, 0, 32, true},
      {"past the right edge", 13, 0, 4, 1, 0, 16, false},
      {"past the bottom", 0, 7, 1, 2, 0, 8, false},
      {"negative origin", -1, 0, 2, 1, 0, 8, false},
      {"empty", 0, 0, 0, 1, 0, 64, false},
      {"rows narrower than the rectangle", 0, 0, 4, 2, 12, 64, false},
      {"rows not whole texels", 0, 0, 2, 2, 10, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> sent(c.bytes);
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::uint8_t>(i * 7 + 1);
    EXPECT_EQ(texture->upload(c.x, c.y, c.width, c.height, sent, c.bytesPerRow).has_value(), c.fits);
    std::vector<std::uint8_t> read(c.bytes);
    EXPECT_EQ(texture->readBack(c.x, c.y, c.width, c.height, read, c.bytesPerRow).has_value(), c.fits);
    if (!c.fits) continue;
    const int row = c.bytesPerRow > 0 ? c.bytesPerRow : c.width * 4;
    for (int y = 0; y < c.height; ++y) {
      const auto at = static_cast<std::size_t>(y * row);
      EXPECT_TRUE(std::equal(sent.begin() + at, sent.begin() + at + c.width * 4, read.begin() + at)) << "row " << y;
    }
  }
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
