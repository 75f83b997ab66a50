#pragma once
// What sharing a project needs of an archiver; the zip writer of the platform layer provides it.

#include <expected>
#include <filesystem>
#include <string>

namespace vx {

class PackageArchiver {
 public:
  virtual ~PackageArchiver() = default;

  // Writes an archive whose single top entry is `folder` itself to the open, empty file `fd`,
  // storing links as links. Fails with a short lower-case phrase ("project.json: permission denied").
  virtual std::expected<void, std::string> writeArchive(const std::filesystem::path& folder,
                                                        int fd) const = 0;
};

}  // namespace vx
