#pragma once
// What sharing a project needs of an archiver; the zip writer of the platform layer provides it.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>

namespace vx {

class PackageArchiver {
 public:
  virtual ~PackageArchiver() = default;

  // Writes an archive whose single top entry is `folder` itself to the open, empty file `fd`,
  // storing links as links. Fails with a short lower-case phrase ("project.json: permission denied").
  // Entries for which `leaveOut` says true (given their path inside `folder`) are not stored, nor
  // anything inside them.
  using LeaveOut = std::function<bool(const std::filesystem::path& inside)>;
  virtual std::expected<void, std::string> writeArchive(const std::filesystem::path& folder, int fd,
                                                        const LeaveOut& leaveOut) const = 0;
};

}  // namespace vx
