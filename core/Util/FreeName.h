#pragma once
// Moving a file (of any kind: a FIFO, a folder) out of the way under a name nobody holds beside
// it, "<stem><extension>", "<stem> 2<extension>", …, never replacing what has a name already.

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vx::FreeName {

// Renames `from` to the first free one of those names in its folder and gives the new path; the
// error of the rename when one fails otherwise than on a taken name.
std::expected<std::filesystem::path, std::error_code> moveAside(const std::filesystem::path& from,
                                                                std::string_view stem,
                                                                std::string_view extension);

}  // namespace vx::FreeName
