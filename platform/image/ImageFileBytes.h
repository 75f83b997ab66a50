#pragma once
// The bytes of a picture file, read from one open of it: a regular file only (a FIFO or a device
// would hold the reader for ever), bounded in size as it is read.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "platform/image/ImageError.h"

namespace vx {

// unreadable (with the reason) for what cannot be opened or is no regular file, tooLarge beyond
// `maxBytes`.
std::expected<std::string, ImageError> readImageFile(const std::filesystem::path& file,
                                                     std::int64_t maxBytes);

}  // namespace vx
