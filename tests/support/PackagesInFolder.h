#pragma once
// The project packages a recording left in a folder: the ".recproj" folders that hold their
// project.json, so that a package still being written does not count.

#include <filesystem>
#include <system_error>
#include <vector>

namespace vx::testing {

inline std::vector<std::filesystem::path> packagesIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    if (entry.path().extension() == ".recproj" && std::filesystem::exists(entry.path() / "project.json"))
      found.push_back(entry.path());
  }
  return found;
}

}  // namespace vx::testing
