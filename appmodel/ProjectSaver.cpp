#include "appmodel/ProjectSaver.h"

#include <memory>
#include <utility>

namespace vx {

ProjectSaver& ProjectSaver::shared() {
  // Its queue finishes every write still queued when the process ends.
  static ProjectSaver saver;
  return saver;
}

ProjectSaver::ProjectSaver(Write write)
    : write_(write ? std::move(write) : Write([this](const ProjectPackage& package, const DemoProject& project) {
        return package.save(project, workspace_);
      })),
      queue_(std::string(kQueueLabel), QueuePriority::userInitiated) {}

void ProjectSaver::save(ProjectPackage package, DemoProject project, std::function<void(Result)> done) {
  queue_.async([this, package = std::move(package), project = std::move(project), done = std::move(done)] {
    Result result = write_(package, project);
    if (done) done(std::move(result));
  });
}

void ProjectSaver::async(std::function<void()> work) { queue_.async(std::move(work)); }

void ProjectSaver::waitUntilIdle() {
  queue_.sync([] {});
}

}  // namespace vx
