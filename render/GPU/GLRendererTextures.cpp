// The renderer's operations that move pictures between the CPU and the GPU.


#include "core/Project/CubeLUT.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/AtomicFile.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/TextureSlot.h"

namespace vx {

std::expected<gpu::GPUTexture, RenderError> GLRenderer::makeTexture(int width, int height, gpu::PixelFormat format) {
  auto made = gpu::GPUTexture::make2D(*context_, width, height, format);
  if (!made) return std::unexpected(RenderError::textureCreation());
  return std::move(*made);
}

std::expected<gpu::GPUTexture, RenderError> GLRenderer::texture(const PixelBuffer& picture) {
  if (!picture.isValid()) return std::unexpected(RenderError::textureCreation());
  auto made = makeTexture(picture.width, picture.height);
  if (!made) return made;
  if (!made->upload(picture.bytes, picture.bytesPerRow)) return std::unexpected(RenderError::textureCreation());
  return made;
}

std::optional<gpu::GPUTexture> GLRenderer::maskTexture(const MatteBuffer& matte) {
  std::optional<gpu::GPUTexture> made;
  if (!TextureSlot::upload(*context_, made, matte)) return std::nullopt;
  return made;
}

std::expected<void, RenderError> GLRenderer::makePixelBufferPool(Size2 size) {
  if (pool_ && size == poolSize_) return {};
  auto pool = PixelBufferPool::make(size);
  if (!pool) return std::unexpected(RenderError::pixelBufferCreation(-1));
  pool_ = std::move(pool);
  poolSize_ = size;
  return {};
}

std::expected<std::shared_ptr<PixelBuffer>, RenderError> GLRenderer::dequeuePixelBuffer() {
  if (!pool_) return std::unexpected(RenderError::pixelBufferCreation(-1));
  return pool_->dequeue();
}

std::expected<std::vector<std::uint8_t>, RenderError> GLRenderer::readPixels(const gpu::GPUTexture& texture) {
  if (!texture.isValid() || texture.format() != gpu::PixelFormat::bgra8) return std::unexpected(RenderError::readBack());
  auto bytes = texture.readBack();
  if (!bytes) return std::unexpected(RenderError::readBack());
  return std::move(*bytes);
}

std::expected<PixelBuffer, RenderError> GLRenderer::image(const gpu::GPUTexture& texture) {
  auto bytes = readPixels(texture);
  if (!bytes) return std::unexpected(bytes.error());
  if (bytes->size() != static_cast<std::size_t>(texture.width()) * static_cast<std::size_t>(texture.height()) * 4) {
    return std::unexpected(RenderError::readBack());
  }
  return PixelBuffer{texture.width(), texture.height(), texture.width() * 4, std::move(*bytes)};
}

std::expected<void, RenderError> GLRenderer::copy(const gpu::GPUTexture& texture, PixelBuffer& buffer) {
  auto bytes = readPixels(texture);
  if (!bytes) return std::unexpected(RenderError::textureCreation());
  if (!buffer.isValid()) return std::unexpected(RenderError::textureCreation());
  const int width = std::min(texture.width(), buffer.width);
  const int height = std::min(texture.height(), buffer.height);
  for (int y = 0; y < height; ++y) {
    std::copy_n(bytes->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.width()) * 4,
                static_cast<std::size_t>(width) * 4,
                buffer.bytes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(buffer.bytesPerRow));
  }
  return {};
}

std::expected<gpu::GPUTexture, RenderError> GLRenderer::lutTexture(const CubeLUT& table) {
  const std::int64_t n = table.size;
  if (n < 1 || n > CubeLUT::kMaximumSize || table.values.size() != static_cast<std::size_t>(n * n * n * 3)) {
    return std::unexpected(RenderError::textureCreation());
  }
  auto made = gpu::GPUTexture::make3D(*context_, static_cast<int>(n), static_cast<int>(n), static_cast<int>(n),
                                      gpu::PixelFormat::rgba32f);
  if (!made) return std::unexpected(RenderError::textureCreation());
  std::vector<float> texels(static_cast<std::size_t>(n * n * n) * 4);
  for (std::size_t i = 0; i < static_cast<std::size_t>(n * n * n); ++i) {
    texels[i * 4] = table.values[i * 3];
    texels[i * 4 + 1] = table.values[i * 3 + 1];
    texels[i * 4 + 2] = table.values[i * 3 + 2];
    texels[i * 4 + 3] = 1;
  }
  if (!made->upload(std::span(reinterpret_cast<const std::uint8_t*>(texels.data()), texels.size() * sizeof(float)))) {
    return std::unexpected(RenderError::textureCreation());
  }
  return std::move(*made);
}

const gpu::GPUTexture* GLRenderer::placeholderLUT() {
  if (!lutPlaceholder_) {
    auto made = lutTexture(CubeLUT::identity(2));
    if (!made) return nullptr;
    lutPlaceholder_ = std::move(*made);
  }
  return &*lutPlaceholder_;
}

const gpu::GPUTexture* GLRenderer::cameraLUT(const DemoProject& project, const ProjectPackage& package) {
  if (project.camera.look != CameraLook::lut || !project.camera.lutAsset) return nullptr;
  const std::filesystem::path path = package.assetURL(*project.camera.lutAsset);
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return nullptr;
  const auto modified = std::filesystem::last_write_time(path, error);
  if (error) return nullptr;
  const std::int64_t stamp = modified.time_since_epoch().count();
  if (lutCache_ && lutCache_->path == path && lutCache_->size == size && lutCache_->modified == stamp) {
    return &lutCache_->texture;
  }
  // A colour table of the largest size is about 6 MB of text; anything far larger is not one.
  constexpr std::uintmax_t kMaxTableBytes = 64ULL * 1024 * 1024;
  if (size > kMaxTableBytes) return nullptr;
  // Read from one open of a regular file: the name may have been given to a FIFO meanwhile.
  const auto text = AtomicFile::read(path, kMaxTableBytes);
  if (!text) return nullptr;
  auto table = CubeLUT::parse(*text);
  if (!table) return nullptr;
  auto made = lutTexture(*table);
  if (!made) return nullptr;
  lutCache_ = LUTEntry{path, size, stamp, std::move(*made)};
  return &lutCache_->texture;
}

}  // namespace vx
