#include "render/Export/PlanarConversion.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/GPUContext.h"

namespace vx {

namespace {

constexpr int kGroup = 8;
// Pictures kept for reuse: as many as the writer holds at once and one more.
constexpr std::size_t kMaxIdlePictures = 4;

// BT.709: luma weights, and the chroma scales that take B − Y' and R − Y' to ±0.5.
constexpr double kR = 0.2126, kG = 0.7152, kB = 0.0722;
constexpr double kCb = 1.8556, kCr = 1.5748;

constexpr const char* kSource = R"(#version 430
layout(local_size_x = 8, local_size_y = 8) in;
layout(binding = 0, rgba8) readonly uniform image2D src;
layout(binding = 1, r8) writeonly uniform image2D lumaPlane;
layout(binding = 2, r8) writeonly uniform image2D cbPlane;
layout(binding = 3, r8) writeonly uniform image2D crPlane;

const vec3 weights = vec3(0.2126, 0.7152, 0.0722);

// Limited range: luma 16…235, chroma 16…240 about 128; stored as unorm bytes.
float luma(vec3 c) { return (16.0 + 219.0 * dot(c, weights)) / 255.0; }

void main() {
  ivec2 block = ivec2(gl_GlobalInvocationID.xy);
  ivec2 size = imageSize(src);
  ivec2 origin = block * 2;
  if (origin.x >= size.x || origin.y >= size.y) return;
  vec3 sum = vec3(0.0);
  for (int dy = 0; dy < 2; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      ivec2 p = min(origin + ivec2(dx, dy), size - 1);
      vec3 c = imageLoad(src, p).rgb;
      sum += c;
      imageStore(lumaPlane, origin + ivec2(dx, dy), vec4(luma(c)));
    }
  }
  vec3 c = sum * 0.25;
  float y = dot(c, weights);
  imageStore(cbPlane, block, vec4((128.0 + 224.0 * (c.b - y) / 1.8556) / 255.0));
  imageStore(crPlane, block, vec4((128.0 + 224.0 * (c.r - y) / 1.5748) / 255.0));
}
)";

std::uint8_t stored(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

std::array<std::uint8_t, 3> PlanarConversion::reference(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const double rf = r / 255.0, gf = g / 255.0, bf = b / 255.0;
  const double y = kR * rf + kG * gf + kB * bf;
  return {stored(16 + 219 * y), stored(128 + 224 * (bf - y) / kCb), stored(128 + 224 * (rf - y) / kCr)};
}

std::expected<PlanarConversion, RenderError> PlanarConversion::make(gpu::GPUContext& context) {
  auto program = gpu::GPUProgram::compile(context, kSource);
  if (!program) return std::unexpected(RenderError::shaderCompilation(program.error().message()));
  return PlanarConversion(context, std::move(*program));
}

std::expected<void, RenderError> PlanarConversion::planesFor(int width, int height) {
  const int sides[3][2] = {
      {width, height}, {(width + 1) / 2, (height + 1) / 2}, {(width + 1) / 2, (height + 1) / 2}};
  for (int i = 0; i < 3; ++i) {
    auto& plane = planes_[static_cast<std::size_t>(i)];
    if (plane && plane->width() == sides[i][0] && plane->height() == sides[i][1]) continue;
    auto made = gpu::GPUTexture::make2D(*context_, sides[i][0], sides[i][1], gpu::PixelFormat::r8);
    if (!made) return std::unexpected(RenderError::textureCreation());
    plane = std::move(*made);
  }
  return {};
}

std::expected<std::shared_ptr<PlanarPicture>, RenderError> PlanarConversion::convert(
    const gpu::GPUTexture& picture) {
  if (auto drawn = draw(picture); !drawn) return std::unexpected(drawn.error());
  return readPlanes();
}

std::expected<void, RenderError> PlanarConversion::draw(const gpu::GPUTexture& picture) {
  if (!picture.isValid() || picture.format() != gpu::PixelFormat::bgra8)
    return std::unexpected(RenderError::textureCreation());
  if (!context_->makeCurrent()) return std::unexpected(RenderError::noGPUDevice());
  const int width = picture.width(), height = picture.height();
  if (auto made = planesFor(width, height); !made) return std::unexpected(made.error());
  context_->takeErrors();
  program_.use({});
  program_.bindImage(0, picture, gpu::ImageAccess::read);
  for (int i = 0; i < 3; ++i)
    program_.bindImage(i + 1, *planes_[static_cast<std::size_t>(i)], gpu::ImageAccess::write);
  program_.dispatch(((width + 1) / 2 + kGroup - 1) / kGroup, ((height + 1) / 2 + kGroup - 1) / kGroup);
  if (context_->takeErrors()) return std::unexpected(RenderError::readBack());
  return {};
}

std::shared_ptr<PlanarPicture> PlanarConversion::recycledPicture(int width, int height) {
  std::unique_ptr<PlanarPicture> picture;
  {
    std::lock_guard lock(shelf_->mutex);
    while (!shelf_->idle.empty() && !picture) {
      picture = std::move(shelf_->idle.back());
      shelf_->idle.pop_back();
      // A picture of another size is let go.
      if (picture->width != width || picture->height != height) picture.reset();
    }
  }
  if (!picture) picture = std::make_unique<PlanarPicture>(PlanarPicture::make(PlanarPicture::Format::yuv420p8, width, height));
  std::weak_ptr<Shelf> shelf = shelf_;
  return std::shared_ptr<PlanarPicture>(picture.release(), [shelf](PlanarPicture* returned) {
    std::unique_ptr<PlanarPicture> owned(returned);
    if (auto home = shelf.lock()) {
      std::lock_guard lock(home->mutex);
      if (home->idle.size() < kMaxIdlePictures) home->idle.push_back(std::move(owned));
    }
  });
}

std::expected<std::shared_ptr<PlanarPicture>, RenderError> PlanarConversion::readPlanes() {
  if (!planes_[0]) return std::unexpected(RenderError::readBack());
  auto out = recycledPicture(planes_[0]->width(), planes_[0]->height());
  for (std::size_t i = 0; i < 3; ++i) {
    // Tightly packed rows, as the planes' textures hold them.
    if (!planes_[i]->readBack(out->planes[i])) return std::unexpected(RenderError::readBack());
  }
  return out;
}

}  // namespace vx
