#include "appmodel/ProjectReadAhead.h"

#include <utility>

#include "core/Project/ProjectPackage.h"

namespace vx {

ProjectReadAhead::ProjectReadAhead(std::filesystem::path url) : url_(std::move(url)) {
  std::promise<std::optional<DemoProject>> promise;
  read_ = promise.get_future();
  // Room of its own: the saver's belongs to the saver's thread until the open takes this read.
  thread_ = std::jthread([this, promise = std::move(promise)]() mutable {
    promise.set_value(ProjectPackage{url_}.loadUnchanged(workspace_));
  });
}

ProjectReadAhead::~ProjectReadAhead() = default;

std::optional<DemoProject> ProjectReadAhead::take(const std::filesystem::path& url, JSONWorkspace& room) {
  if (!read_.valid()) return std::nullopt;
  std::optional<DemoProject> read = read_.get();
  // The read is done with its room once it has handed over its document.
  room = std::move(workspace_);
  if (url != url_) return std::nullopt;
  return read;
}

}  // namespace vx
