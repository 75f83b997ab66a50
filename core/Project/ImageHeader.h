#pragma once
// The stored pixel size of an image file, read from its header without decoding the picture:
// PNG, JPEG, WebP, TIFF and HEIF (HEIC, AVIF). The format is told by the content, not the name.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/Util/Size2.h"

namespace vx::ImageHeader {

// The first (for HEIF: the primary) image's width and height, both above 0; nothing for a file
// that cannot be read, is of another format or has a broken header.
std::optional<Size2> pixelSize(const std::filesystem::path& file);

// The same for the first bytes of a file (the whole file where offsets point far into it).
std::optional<Size2> pixelSize(std::span<const std::uint8_t> bytes);

}  // namespace vx::ImageHeader
