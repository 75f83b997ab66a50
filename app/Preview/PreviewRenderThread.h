#pragma once
// The preview's GPU work on a thread of its own: the renderer is made and used there only. The
// main thread hands it one job per drawn frame (the state, the document, the decoded pictures, the
// package); a job not yet started is replaced by a newer one, so playback drops frames rather than
// falling behind. A job uploads the pictures, renders the proxy canvas and reads it back into the
// back picture of PreviewImages.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/Size2.h"
#include "app/Preview/PreviewImages.h"
#include "render/Compose/FrameState.h"
#include "render/Source/PreviewFrameLoader.h"

namespace vx {

class SerialQueue;

class PreviewRenderThread {
 public:
  struct Job {
    FrameState state;
    std::shared_ptr<const DemoProject> project;
    // None: only make the picture anew at `canvas`, cleared, when its size changed.
    std::optional<PreviewFrameLoader::Frame> frame;
    std::optional<ProjectPackage> package;
    Size2 canvas;
  };
  struct Callbacks {
    // After a picture was published, with its serial number; on the render thread.
    std::function<void(std::uint64_t)> onImage;
    // A background texture that was missing can now be made; on a background thread.
    std::function<void()> onBackgroundReady;
    // The renderer could not be made; on the render thread.
    std::function<void()> onNoRenderer;
  };

  static constexpr const char* kQueueLabel = "com.vexmara.preview.render";

  explicit PreviewRenderThread(Callbacks callbacks);
  // Finishes the job under way; a waiting one is dropped.
  ~PreviewRenderThread();
  PreviewRenderThread(const PreviewRenderThread&) = delete;
  PreviewRenderThread& operator=(const PreviewRenderThread&) = delete;

  // Returns at once; replaces a job that has not started.
  void submit(Job job);
  // Forgets the pictures; the next job makes its picture anew.
  void clearPictures();
  // Waits until no job waits or runs.
  void waitUntilIdle() const;

  const PreviewImages& images() const { return images_; }
  // Frames handed in, rendered, and replaced before they started.
  std::uint64_t submitted() const { return submitted_.load(); }
  std::uint64_t rendered() const { return rendered_.load(); }
  std::uint64_t dropped() const { return dropped_.load(); }

 private:
  struct GPU;
  void drain();
  void run(Job& job);

  Callbacks callbacks_;
  PreviewImages images_;
  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  std::optional<Job> pending_;
  bool draining_ = false;
  std::atomic<bool> clearRequested_{false};
  std::atomic<std::uint64_t> submitted_{0};
  std::atomic<std::uint64_t> rendered_{0};
  std::atomic<std::uint64_t> dropped_{0};
  // Render-thread state (renderer, textures, cache); made and destroyed on the queue.
  std::unique_ptr<GPU> gpu_;
  // Last, so that it stops first.
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vx
