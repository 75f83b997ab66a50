#pragma once
// The project library: the packages lying in the folder of kept projects and in the folder of
// unsaved recordings, listed afresh each time the home screen shows. Nothing inside a package is
// read; the list costs two folder listings and one date per entry.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/Util/Date.h"

namespace vx {

struct RecentProject {
  // The package folder, also the entry's identity.
  std::filesystem::path url;
  // The folder's name without its extension.
  std::string name;
  // The folder's own modification date; the distant past when it cannot be read.
  Date modified;
  // Found in the folder of unsaved recordings.
  bool isUnsaved = false;

  bool operator==(const RecentProject&) const = default;

  // The entries with the "recproj" extension (exactly, letter case included) directly inside
  // `folder`, hidden ones too, in the order the file system lists them. A folder that cannot be
  // listed gives none.
  static std::vector<RecentProject> packages(const std::filesystem::path& folder, bool unsaved);
  // Whether a folder of this name is a package: the "recproj" extension exactly, after a stem.
  static bool hasPackageExtension(std::string_view name);
  // Kept projects, then unsaved recordings, sorted stably by date, newest first.
  static std::vector<RecentProject> scan(const std::filesystem::path& projectsFolder,
                                         const std::filesystem::path& stagingFolder);
};

// The earliest date there is, for entries whose date cannot be read.
Date distantPast();

}  // namespace vx
