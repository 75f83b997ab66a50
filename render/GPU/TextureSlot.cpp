#include "render/GPU/TextureSlot.h"

namespace vx::TextureSlot {

bool fit(gpu::GPUContext& context, std::optional<gpu::GPUTexture>& slot, int width, int height,
         gpu::PixelFormat format) {
  if (slot && slot->isValid() && slot->width() == width && slot->height() == height &&
      slot->format() == format)
    return true;
  slot.reset();
  auto made = gpu::GPUTexture::make2D(context, width, height, format);
  if (!made) return false;
  slot = std::move(*made);
  return true;
}

bool upload(gpu::GPUContext& context, std::optional<gpu::GPUTexture>& slot, const PixelBuffer& picture) {
  if (!picture.isValid()) return false;
  if (!fit(context, slot, picture.width, picture.height, gpu::PixelFormat::bgra8Sampled)) return false;
  return slot->upload(picture.bytes, picture.bytesPerRow).has_value();
}

bool upload(gpu::GPUContext& context, std::optional<gpu::GPUTexture>& slot, const MatteBuffer& matte) {
  const auto format = matteFormat(matte.format);
  if (!format || !fit(context, slot, matte.width, matte.height, *format)) return false;
  return slot->upload(matte.bytes, matte.bytesPerRow).has_value();
}

std::optional<gpu::PixelFormat> matteFormat(MatteBuffer::Format format) {
  switch (format) {
    case MatteBuffer::Format::oneComponent8:
      return gpu::PixelFormat::r8;
    case MatteBuffer::Format::oneComponent32Float:
      return gpu::PixelFormat::r32f;
    case MatteBuffer::Format::oneComponent16Half:
      return gpu::PixelFormat::r16f;
    default:
      return std::nullopt;
  }
}

}  // namespace vx::TextureSlot
