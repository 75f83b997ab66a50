#pragma once
// Writes a premultiplied BGRA picture as PNG (straight alpha, 8 bits per channel).

#include <cstdint>
#include <expected>
#include <vector>

#include "platform/image/ImageError.h"
#include "platform/media/PixelBuffer.h"

namespace vx::ImageEncoder {

std::expected<std::vector<std::uint8_t>, ImageError> encodePNG(const PixelBuffer& picture);

}  // namespace vx::ImageEncoder
