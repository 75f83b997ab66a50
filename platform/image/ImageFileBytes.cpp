#include "platform/image/ImageFileBytes.h"

#include "core/Util/AtomicFile.h"

namespace vx {

std::expected<std::string, ImageError> readImageFile(const std::filesystem::path& file,
                                                     std::int64_t maxBytes) {
  const std::size_t limit = maxBytes > 0 ? static_cast<std::size_t>(maxBytes) : 0;
  auto bytes = AtomicFile::read(file, limit);
  if (bytes) return std::move(*bytes);
  const std::error_code error = bytes.error();
  if (error == std::errc::file_too_large) return std::unexpected(ImageError(ImageError::Kind::tooLarge));
  if (error == std::errc::invalid_argument)
    return std::unexpected(ImageError(ImageError::Kind::unreadable, "not a regular file"));
  return std::unexpected(ImageError(ImageError::Kind::unreadable, error.message()));
}

}  // namespace vx
