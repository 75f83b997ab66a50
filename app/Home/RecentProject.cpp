#include "app/Home/RecentProject.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "core/Project/ProjectPackage.h"

namespace vx {

namespace fs = std::filesystem;

Date distantPast() { return Date::min(); }

namespace {

// The content modification time of the entry itself (a link's own date, not its target's).
Date modificationDate(int folder, const char* name) {
  struct stat info {};
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return distantPast();
  return fileDate(info.st_mtim);
}

}  // namespace

bool RecentProject::hasPackageExtension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A name that is only the extension (".recproj") has no stem: fs::path sees it as hidden, not
  // as an extension.
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == ProjectPackage::fileExtension;
}

std::vector<RecentProject> RecentProject::packages(const fs::path& folder, bool unsaved) {
  std::vector<RecentProject> found;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  if (!listing) return found;
  const int descriptor = dirfd(listing.get());
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !hasPackageExtension(name)) continue;
    RecentProject project;
    project.url = folder / name;
    project.name = std::string(name.substr(0, name.rfind('.')));
    project.modified = modificationDate(descriptor, entry->d_name);
    project.isUnsaved = unsaved;
    found.push_back(std::move(project));
  }
  return found;
}

std::vector<RecentProject> RecentProject::scan(const fs::path& projectsFolder,
                                               const fs::path& stagingFolder) {
  std::vector<RecentProject> all = packages(projectsFolder, false);
  std::vector<RecentProject> unsaved = packages(stagingFolder, true);
  all.insert(all.end(), std::make_move_iterator(unsaved.begin()), std::make_move_iterator(unsaved.end()));
  std::stable_sort(all.begin(), all.end(),
                   [](const RecentProject& a, const RecentProject& b) { return a.modified > b.modified; });
  return all;
}

}  // namespace vx
