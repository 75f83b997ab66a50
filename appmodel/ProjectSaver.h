#pragma once
// The one serial writer of project documents: every save of the open project and the first save
// of a new recording run here, one at a time, off the main thread, in the order they arrive.

#include <expected>
#include <functional>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Project/ProjectPackageError.h"
#include "core/Util/JSONWorkspace.h"
#include "platform/dispatch/SerialQueue.h"

namespace vx {

class ProjectSaver {
 public:
  static constexpr std::string_view kQueueLabel = "com.vexmara.projectSaver";

  using Result = std::expected<void, ProjectPackageError>;
  // How a document reaches its package; ProjectPackage::save unless a test watches the writes.
  using Write = std::function<Result(const ProjectPackage&, const DemoProject&)>;

  // The process's saver, made on first use and kept until the process ends.
  static ProjectSaver& shared();

  explicit ProjectSaver(Write write = {});
  ProjectSaver(const ProjectSaver&) = delete;
  ProjectSaver& operator=(const ProjectSaver&) = delete;

  // Writes `project` into `package` after every write handed over before, then calls `done` with
  // the result on the saver's thread. The document is written as given (the package stamps its
  // own copy).
  void save(ProjectPackage package, DemoProject project, std::function<void(Result)> done);
  // Runs `work` in turn with the writes (a write made some other way).
  void async(std::function<void()> work);
  // Returns once everything handed over so far has run.
  void waitUntilIdle();

  // Room kept for the documents written and read on the saver's thread, so that each save and open
  // reuses the memory of the one before (see JSONWorkspace). Only work run by the saver may use it.
  JSONWorkspace& workspace() { return workspace_; }

 private:
  // Made before the queue and gone after it, so that writes still queued at the end have it.
  JSONWorkspace workspace_;
  Write write_;
  SerialQueue queue_;
};

}  // namespace vx
