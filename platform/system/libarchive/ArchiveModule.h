#pragma once
// What the archive module (vexmara-archive.so, with libarchive and the compression, XML and crypto
// libraries it brings) gives the program: the zip writer behind ZipArchiver, loaded with the first
// archive a share writes.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Project/PackageArchiver.h"

namespace vx {

struct ArchiveModule {
  static constexpr std::string_view kName = "vexmara-archive";
  static constexpr const char* kEntry = "vexmaraArchiveModule";

  std::expected<void, std::string> (*writeZip)(const std::filesystem::path& folder, int fd,
                                               const PackageArchiver::LeaveOut& leaveOut);
};

}  // namespace vx
