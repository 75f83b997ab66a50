#include "appmodel/ProjectReadAhead.h"

#include <utility>

#include "core/Project/ProjectPackage.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {

ProjectReadAhead::ProjectReadAhead(std::filesystem::path url) : url_(std::move(url)) {
  std::promise<std::optional<DemoProject>> promise;
  read_ = promise.get_future();
  thread_ = std::jthread([url = url_, promise = std::move(promise)]() mutable {
    // Room of its own (the saver's belongs to the saver's thread), handed back only once the
    // document is out, so that the open does not wait for its pages to be unmapped.
    JSONWorkspace workspace;
    promise.set_value(ProjectPackage{url}.loadUnchanged(workspace));
  });
}

ProjectReadAhead::~ProjectReadAhead() = default;

std::optional<DemoProject> ProjectReadAhead::take(const std::filesystem::path& url) {
  if (!read_.valid()) return std::nullopt;
  std::optional<DemoProject> read = read_.get();
  if (url != url_) return std::nullopt;
  return read;
}

}  // namespace vx
