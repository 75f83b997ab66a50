#include "mcp/Handler/ProjectViewCache.h"

#include <utility>

#include "mcp/Project/ProjectView.h"

namespace vx {

std::shared_ptr<const ProjectViewCache::Kept> ProjectViewCache::current() const {
  std::lock_guard lock(mutex_);
  return kept_;
}

std::shared_ptr<const ProjectViewCache::Kept> ProjectViewCache::find(const DemoProject& project) const {
  std::shared_ptr<const Kept> kept = current();
  if (kept && kept->project == project) return kept;
  return nullptr;
}

std::expected<JSONValue, MCPToolError> ProjectViewCache::made(const DemoProject& project) const {
  const std::shared_ptr<const Kept> kept = current();
  if (!kept) return ProjectView::make(project);
  if (kept->project == project) return kept->view;
  return ProjectView::makeFrom(project, kept->project, kept->view);
}

std::expected<JSONValue, MCPToolError> ProjectViewCache::view(const DemoProject& project) {
  if (auto kept = find(project)) return kept->view;
  auto view = made(project);
  if (view) keep(project, *view);
  return view;
}

void ProjectViewCache::keep(const DemoProject& project, const JSONValue& view,
                            std::optional<JSONValue> reply) {
  auto kept = std::make_shared<const Kept>(Kept{project, view, std::move(reply)});
  {
    std::lock_guard lock(mutex_);
    kept_.swap(kept);
  }
  // What was kept before is let go here, outside the lock: an hour's view takes a while to free.
}

}  // namespace vx
