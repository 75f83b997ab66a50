#pragma once
// Replacing a file whole, so that a reader sees the old contents or the new, never half of them.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vx::AtomicFile {

// Writes `bytes` to a new file (mode 0600) beside `path`, flushes it to disk, renames it over
// `path` and flushes the folder. On failure `path` is as it was and the temporary file is gone.
std::expected<void, std::error_code> write(const std::filesystem::path& path, std::string_view bytes);

// The whole contents of a file.
std::expected<std::string, std::error_code> read(const std::filesystem::path& path);

}  // namespace vx::AtomicFile
