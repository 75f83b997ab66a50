#pragma once
// Decodes PNG, JPEG, WebP and HEIF pictures into premultiplied BGRA, the format is told by the
// content. Every picture is measured from its header and checked against the limits before any
// pixel memory is taken, so a crafted file cannot make us allocate without bound.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/image/ImageError.h"
#include "platform/media/PixelBuffer.h"

namespace vx::ImageDecoder {

struct Limits {
  // Width × height; 50 megapixels covers any camera's still.
  std::int64_t maxPixels = 50'000'000;
  // Bytes of the decoded picture (4 per pixel) and of the file itself.
  std::int64_t maxBytes = 256LL * 1024 * 1024;
  // Either side; GPUs take textures up to this.
  std::int64_t maxSide = 16384;
  bool operator==(const Limits&) const = default;
};

enum class Format { png, jpeg, webp, heif };

// The format from the first bytes; nothing when it is none of the four.
std::optional<Format> sniff(std::span<const std::uint8_t> bytes);

std::expected<PixelBuffer, ImageError> decode(std::span<const std::uint8_t> bytes, const Limits& limits = {});
std::expected<PixelBuffer, ImageError> decodeFile(const std::filesystem::path& file, const Limits& limits = {});

// Whether a picture of this size is within the limits.
bool fits(std::int64_t width, std::int64_t height, const Limits& limits);

}  // namespace vx::ImageDecoder
