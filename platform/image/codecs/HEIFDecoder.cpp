#include <libheif/heif.h>

#include <cstring>
#include <memory>

#include "platform/image/codecs/Codecs.h"
#include "platform/image/codecs/HEIFModule.h"
#include "platform/module/Modules.h"

namespace vx::ImageDecoder::codecs {

namespace {
struct Free {
  void operator()(heif_context* c) const { heif_context_free(c); }
  void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
  void operator()(heif_image* i) const { heif_image_release(i); }
};
std::expected<PixelBuffer, ImageError> decodeInModule(std::span<const std::uint8_t> bytes, const Limits& limits) {
  std::unique_ptr<heif_context, Free> context(heif_context_alloc());
  if (!context) return std::unexpected(ImageError(ImageError::Kind::corrupt, "HEIF"));
  if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code != heif_error_Ok) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "HEIF"));
  }
  heif_image_handle* rawHandle = nullptr;
  if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "HEIF"));
  }
  std::unique_ptr<heif_image_handle, Free> handle(rawHandle);
  const int width = heif_image_handle_get_width(handle.get());
  const int height = heif_image_handle_get_height(handle.get());
  if (!fits(width, height, limits)) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
  heif_image* rawImage = nullptr;
  if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
      heif_error_Ok) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "HEIF"));
  }
  std::unique_ptr<heif_image, Free> image(rawImage);
  int stride = 0;
  const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
  if (!plane || heif_image_get_width(image.get(), heif_channel_interleaved) != width ||
      heif_image_get_height(image.get(), heif_channel_interleaved) != height) {
    return std::unexpected(ImageError(ImageError::Kind::corrupt, "HEIF"));
  }
  PixelBuffer out = PixelBuffer::make(width, height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(out.bytes.data() + static_cast<std::size_t>(y) * out.bytesPerRow,
                plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride), static_cast<std::size_t>(width) * 4);
  }
  premultiplyRGBAToBGRA(out);
  return out;
}

constexpr HEIFModule kModule{&decodeInModule};

}  // namespace
}  // namespace vx::ImageDecoder::codecs

VEXMARA_MODULE_ENTRY const vx::ImageDecoder::codecs::HEIFModule* vexmaraHEIFModule() {
  return &vx::ImageDecoder::codecs::kModule;
}
