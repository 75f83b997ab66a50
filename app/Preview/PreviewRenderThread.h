#pragma once
// The preview's GPU work, with frames in flight: the main thread hands in one job per drawn frame
// (the state, the document, the decoded pictures, the package) and returns at once; a job not yet
// taken is replaced by a newer one, so playback drops frames rather than falling behind. A job's
// pictures are uploaded on "com.vexmara.preview.upload", its proxy canvas is drawn on
// "com.vexmara.preview.render" (the renderer is made and used there only) and read back into the
// back picture of PreviewImages on "com.vexmara.preview.readback", three jobs at a time in a ring
// of slots whose textures are reused. Where no second GPU context can be made, the three steps run
// one after another on the render thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "app/Preview/PreviewImages.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "core/Util/Size2.h"
#include "render/Compose/FrameState.h"
#include "render/Source/PreviewFrameLoader.h"

namespace vx {

class FrameRing;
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
    // After a picture was published, with its serial number; on the read-back thread.
    std::function<void(std::uint64_t)> onImage;
    // A background texture that was missing can now be made; on a background thread.
    std::function<void()> onBackgroundReady;
    // The renderer could not be made; on the render thread.
    std::function<void()> onNoRenderer;
    // Before each job is drawn, on the render thread: where tests hold the GPU.
    std::function<void()> beforeComposite;
  };

  static constexpr const char* kQueueLabel = "com.vexmara.preview.render";
  static constexpr const char* kUploadQueueLabel = "com.vexmara.preview.upload";
  static constexpr const char* kReadBackQueueLabel = "com.vexmara.preview.readback";
  // Jobs in flight at once, at most.
  static constexpr int kSlots = 3;

  // `framesInFlight` 1 runs the three steps of each job in turn on the render thread.
  explicit PreviewRenderThread(Callbacks callbacks, int framesInFlight = kSlots);
  // Finishes the jobs under way; a waiting one is dropped.
  ~PreviewRenderThread();
  PreviewRenderThread(const PreviewRenderThread&) = delete;
  PreviewRenderThread& operator=(const PreviewRenderThread&) = delete;

  // Returns at once; replaces a job that has not been taken. Never waits for the GPU.
  void submit(Job job);
  // Forgets the pictures; the next job makes its picture anew.
  void clearPictures();
  // Waits until no job waits or runs.
  void waitUntilIdle() const;

  const PreviewImages& images() const { return images_; }
  // Frames handed in, rendered, and replaced before they started; `newFrames` counts the pictures
  // published that show another recording frame than the picture before them.
  std::uint64_t submitted() const { return submitted_.load(); }
  std::uint64_t rendered() const { return rendered_.load(); }
  std::uint64_t dropped() const { return dropped_.load(); }
  std::uint64_t newFrames() const { return newFrames_.load(); }

 private:
  struct GPU;
  struct Slot;
  void start();
  // Blocks for a job and moves it into `slot`; false once stopping.
  bool takeJob(Slot& slot);
  void upload(Slot& slot);
  void composite(Slot& slot);
  void readBack(Slot& slot);
  void finished();
  void stageLoop(int stage);
  void inOrderLoop();

  Callbacks callbacks_;
  PreviewImages images_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<Job> pending_;
  // The renderer was made (or could not be); jobs taken and jobs finished.
  bool ready_ = false;
  bool failed_ = false;
  bool stopping_ = false;
  std::uint64_t taken_ = 0;
  std::uint64_t finished_ = 0;
  std::atomic<std::uint64_t> clearGeneration_{0};
  std::atomic<std::uint64_t> submitted_{0};
  std::atomic<std::uint64_t> rendered_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<std::uint64_t> newFrames_{0};
  // Read-back thread only.
  std::optional<double> lastPublishedTime_;
  std::unique_ptr<FrameRing> ring_;
  // GPU state (renderer, contexts, slots); each part made and destroyed on its own queue.
  std::unique_ptr<GPU> gpu_;
  // Last, so that they stop first.
  std::unique_ptr<SerialQueue> uploadQueue_;
  std::unique_ptr<SerialQueue> readBackQueue_;
  std::unique_ptr<SerialQueue> queue_;
};

}  // namespace vx
