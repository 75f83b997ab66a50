#pragma once
// A small index of the kept projects for the agent's listing and opening: id, name, created and
// duration per package, read again only when the package's document changed on disk.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "mcp/Handler/ProjectRef.h"

namespace vx {

class ProjectIndex {
 public:
  // The "recproj" packages of `folder` whose document loads, in the folder's listing order; an
  // unlistable folder gives none.
  std::vector<ProjectRef> entries(const std::filesystem::path& folder);
  // Newest first (a stable sort, so equal dates keep the listing order), at most `limit`.
  std::vector<ProjectRef> newest(const std::filesystem::path& folder, std::int64_t limit);
  // The package of the project with that id (exact text), if listed.
  std::optional<std::filesystem::path> package(const std::filesystem::path& folder, const std::string& id);

 private:
  struct Entry {
    std::filesystem::file_time_type modified;
    std::optional<ProjectRef> ref;  // none: the document did not load
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, Entry> entries_;
};

}  // namespace vx
