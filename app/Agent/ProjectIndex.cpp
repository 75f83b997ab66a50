#include "app/Agent/ProjectIndex.h"

#include <algorithm>
#include <set>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

namespace vx {

std::vector<ProjectRef> ProjectIndex::entries(const std::filesystem::path& folder) {
  std::vector<ProjectRef> refs;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return refs;
  std::scoped_lock hold(mutex_);
  std::set<std::filesystem::path> seen;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::filesystem::path url = it->path();
    if (url.extension() != "." + std::string(ProjectPackage::fileExtension)) continue;
    seen.insert(url);
    ProjectPackage package;
    package.url = url;
    std::error_code timeError;
    const auto modified = std::filesystem::last_write_time(package.projectFileURL(), timeError);
    auto found = entries_.find(url);
    if (found == entries_.end() || timeError || found->second.modified != modified) {
      Entry entry{modified, std::nullopt};
      if (auto project = package.load()) {
        entry.ref = ProjectRef{project->id.uuidString(), project->name, url.string(),
                               project->timeline.duration(), project->createdAt};
      }
      found = entries_.insert_or_assign(url, std::move(entry)).first;
      // A document being written now is read again next time.
      if (timeError) found->second.modified = {};
    }
    if (found->second.ref) refs.push_back(*found->second.ref);
  }
  std::erase_if(entries_, [&](const auto& item) {
    return item.first.parent_path() == folder && !seen.contains(item.first);
  });
  return refs;
}

std::vector<ProjectRef> ProjectIndex::newest(const std::filesystem::path& folder, std::int64_t limit) {
  std::vector<ProjectRef> refs = entries(folder);
  std::stable_sort(refs.begin(), refs.end(),
                   [](const ProjectRef& a, const ProjectRef& b) { return a.created > b.created; });
  if (limit < 0) limit = 0;
  if (refs.size() > static_cast<std::size_t>(limit)) refs.resize(static_cast<std::size_t>(limit));
  return refs;
}

std::optional<std::filesystem::path> ProjectIndex::package(const std::filesystem::path& folder,
                                                           const std::string& id) {
  for (const ProjectRef& ref : entries(folder)) {
    if (ref.id == id) return std::filesystem::path(ref.path);
  }
  return std::nullopt;
}

std::expected<DemoProject, std::string> ProjectIndex::document(const std::filesystem::path& url) {
  ProjectPackage package;
  package.url = url;
  std::error_code timeError;
  const auto modified = std::filesystem::last_write_time(package.projectFileURL(), timeError);
  std::scoped_lock hold(mutex_);
  if (!timeError && lastRead_ && lastRead_->url == url && lastRead_->modified == modified)
    return lastRead_->project;
  auto project = package.load();
  if (!project) return std::unexpected(project.error().message());
  if (timeError) {
    lastRead_.reset();
  } else {
    lastRead_ = Read{url, modified, *project};
  }
  return std::move(*project);
}

}  // namespace vx
