#pragma once
// Absolute "file://" URLs of local paths, as the working-folder files store locations.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx::FileURL {

// "file:///home/a/My%20Recordings/X/": the path percent-encoded, a folder with a trailing slash.
std::string fromPath(const std::filesystem::path& path, bool isDirectory);

// The absolute path of a "file://" URL with an empty or "localhost" host, without query or fragment;
// nothing for anything else (other schemes, relative paths, bad or NUL escapes).
std::optional<std::filesystem::path> toPath(std::string_view url);

}  // namespace vx::FileURL
