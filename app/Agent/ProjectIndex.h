#pragma once
// A small index of the kept projects for the agent's listing, opening and reading: id, name, created
// and duration per package, and the last document read, each read again only when the package's
// document changed on disk.

#include <expected>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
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
  // The document saved in the package at `url`, or why it does not load.
  std::expected<DemoProject, std::string> document(const std::filesystem::path& url);

 private:
  struct Entry {
    std::filesystem::file_time_type modified;
    std::optional<ProjectRef> ref;  // none: the document did not load
  };
  std::mutex mutex_;
  std::map<std::filesystem::path, Entry> entries_;
  // The last document read: a frame asked for after a look at the same project reads it once.
  struct Read {
    std::filesystem::path url;
    std::filesystem::file_time_type modified;
    DemoProject project;
  };
  std::optional<Read> lastRead_;
};

}  // namespace vx
