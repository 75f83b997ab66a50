#pragma once
// Zip archives of folders, written in process with libarchive.

#include <functional>

#include "core/Project/PackageArchiver.h"

namespace vx {

// Entries are named from the folder itself ("Demo.recproj/", "Demo.recproj/assets/clip.mov"), in
// path order; links are stored as links and never followed; files other than folders, regular files
// and links (sockets, pipes, devices) are left out. Media that is compressed already is stored as it
// is, everything else deflated. Extended attributes are not stored.
class ZipArchiver final : public PackageArchiver {
 public:
  // Whether the entry at `relative` (its path inside the packed folder, "assets/clip.mov") stays
  // out of the archive; a folder left out takes what it holds with it.
  using Exclusion = std::function<bool(const std::filesystem::path& relative)>;

  ZipArchiver() = default;
  explicit ZipArchiver(Exclusion leavesOut) : leavesOut_(std::move(leavesOut)) {}

  std::expected<void, std::string> writeArchive(const std::filesystem::path& folder, int fd) const override;

 private:
  Exclusion leavesOut_;
};

}  // namespace vx
