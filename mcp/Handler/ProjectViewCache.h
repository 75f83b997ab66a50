#pragma once
// The last project an agent was shown, with its view and get_project's reply, kept until the
// document changes. An agent reads a project again and again between its edits; the view of an
// hour takes tens of milliseconds to make, comparing the document with the one kept a fraction of
// one (its large lists share their storage with the copy kept).

#include <expected>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Project/DemoProject.h"
#include "mcp/JSONValue.h"
#include "mcp/MCPToolError.h"

namespace vx {

class ProjectViewCache {
 public:
  struct Kept {
    DemoProject project;
    JSONValue view;
    std::optional<JSONValue> reply;  // get_project's, once made
  };

  // What was kept for a document equal to `project`; nothing for any other.
  std::shared_ptr<const Kept> find(const DemoProject& project) const;
  // The view of `project` (ProjectView::make): the one kept, or made from it (only the fields that
  // differ are written), without keeping it.
  std::expected<JSONValue, MCPToolError> made(const DemoProject& project) const;
  // The same, kept.
  std::expected<JSONValue, MCPToolError> view(const DemoProject& project);
  // Keeps `view`, and get_project's `reply` when given, as those of `project`, in place of what
  // was kept before.
  void keep(const DemoProject& project, const JSONValue& view, std::optional<JSONValue> reply = std::nullopt);

 private:
  std::shared_ptr<const Kept> current() const;

  // Compared and read outside the lock: calls that read the project may run at once.
  mutable std::mutex mutex_;
  std::shared_ptr<const Kept> kept_;
};

}  // namespace vx
