#pragma once
// Preview frames for agents: one GL renderer on its own thread, kept while the same project is
// asked for, so that its kernels are not compiled for every frame.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"

namespace vx {

class GLRenderer;
class SerialQueue;

class StillRenderer {
 public:
  StillRenderer();
  ~StillRenderer();

  // PNG bytes of the frame at presentation time `at`, its longer edge at most `maxWidth`; the
  // failure's sentence otherwise. Blocks the caller while the frame is drawn.
  std::expected<std::vector<std::uint8_t>, std::string> png(const DemoProject& project,
                                                            const ProjectPackage& package, double at,
                                                            std::int64_t maxWidth);

 private:
  std::unique_ptr<SerialQueue> queue_;
  // On the queue's thread only.
  std::unique_ptr<GLRenderer> renderer_;
  std::string projectID_;
};

}  // namespace vx
