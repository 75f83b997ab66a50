#pragma once
// The project a launch opens, read and decoded on a thread of its own from the program's first
// moments, while the toolkit starts and the window is made, for the open that follows to take.
// The read writes nothing: a document that its load would write back (or that does not read) is
// left to the open, which reads it again as always.

#include <filesystem>
#include <future>
#include <optional>
#include <thread>

#include "core/Project/DemoProject.h"
#include "core/Util/JSONWorkspace.h"

namespace vx {

class ProjectReadAhead {
 public:
  // Starts reading the package at `url`.
  explicit ProjectReadAhead(std::filesystem::path url);
  // Waits for the read to end.
  ~ProjectReadAhead();
  ProjectReadAhead(const ProjectReadAhead&) = delete;
  ProjectReadAhead& operator=(const ProjectReadAhead&) = delete;

  // The document read of the package at `url`, once the read is done; nothing where the read left
  // it to the open, for another package, and after the first call. The room the read took goes
  // to `room` (the saver's) in any case: unmapping it now would hold up every thread's page faults
  // while the window is drawn, and the saver's first write reuses it. Called on one thread at a time.
  std::optional<DemoProject> take(const std::filesystem::path& url, JSONWorkspace& room);

 private:
  std::filesystem::path url_;
  JSONWorkspace workspace_;
  std::future<std::optional<DemoProject>> read_;
  // Last: it fills `read_`.
  std::jthread thread_;
};

}  // namespace vx
