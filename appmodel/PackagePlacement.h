#pragma once
// Putting a package folder in place without ever replacing another: a new folder is made
// exclusively, a move never lands on a name that exists, and both take the next numbered name
// ("My demo 2.recproj", …) when the plain one is taken.

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace vx::PackagePlacement {

// Numbered names tried before giving up with EEXIST.
inline constexpr int kMaximumNumber = 10000;

// Makes a new, empty package folder for the project `name` inside `folder` (which must exist) and
// gives its path. Two calls for one name never share a folder.
std::expected<std::filesystem::path, std::error_code> createNew(const std::filesystem::path& folder,
                                                                std::string_view name);

// Moves the package folder `package` to exactly `destination`; fails with EEXIST when something is
// there. Across file systems the folder is copied to a hidden name beside `destination`, flushed,
// renamed into place and only then removed at its source.
std::expected<void, std::error_code> move(const std::filesystem::path& package,
                                          const std::filesystem::path& destination);

// Moves `package` into `folder` under the first free numbered name for `name`; gives the new path.
std::expected<std::filesystem::path, std::error_code> moveInto(const std::filesystem::path& package,
                                                               const std::filesystem::path& folder,
                                                               std::string_view name);

}  // namespace vx::PackagePlacement
