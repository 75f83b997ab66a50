// The preview's render thread on llvmpipe: submitting a job never waits for the GPU, even while
// the GPU is held on a frame; jobs handed in meanwhile are replaced by the newest, which is the
// picture that appears once the GPU goes on.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/Preview/PreviewRenderThread.h"
#include "core/Project/DemoProject.h"
#include "render/Compose/FrameComposer.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::preview_render_thread_tests {

// Holds the render thread at its next frame until opened.
class GPUGate {
 public:
  void hold() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  bool waitForArrival(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return arrived_ >= count; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  bool open_ = false;
};

TEST(PreviewRenderThread, SubmittingNeverWaitsForTheGPUAndTheNewestJobIsDrawn) {
  DemoProject project;
  project.sourceSize = {64, 36};
  project.timeline = Timeline("recording.mov", 2);
  project.assetDurations = {{"recording.mov", 2}};
  project.export_.size = {64, 36};
  project.screen = ScreenStyle::flat();
  project.export_.fit = ContentFit::fill;
  const auto document = std::make_shared<const DemoProject>(project);
  const FrameComposer composer(project, Size2{64, 36}, ContentFit::fill);
  const auto job = [&](int grey) {
    PreviewRenderThread::Job j;
    j.project = document;
    j.canvas = {64, 36};
    j.state = composer.state(0.5, 1.0 / 60);
    j.frame = PreviewFrameLoader::Frame{
        static_cast<double>(grey), 0.5, testing::greyFrame(64, 36, grey), {}, {}, true};
    return j;
  };

  GPUGate gate;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] { gate.hold(); };
  PreviewRenderThread thread(std::move(callbacks));
  thread.submit(job(40));
  ASSERT_TRUE(gate.waitForArrival(1)) << "the render thread never took the first job";
  // The GPU is held on the first frame: every submit returns, and each replaces the one before.
  for (int grey = 60; grey <= 200; grey += 20) thread.submit(job(grey));
  EXPECT_EQ(thread.submitted(), 9u);
  EXPECT_EQ(thread.rendered(), 0u);
  EXPECT_FALSE(thread.images().withFront([](const PixelBuffer&) {}));

  gate.open();
  thread.waitUntilIdle();
  // The held job, those taken by the other lanes meanwhile, and the newest.
  EXPECT_LE(thread.rendered(), 2u + PreviewRenderThread::kLanes - 1);
  EXPECT_EQ(thread.rendered() + thread.dropped(), thread.submitted());
  int shown = -1;
  ASSERT_TRUE(thread.images().withFront([&](const PixelBuffer& p) { shown = p.bytes[(18 * 64 + 32) * 4]; }));
  EXPECT_EQ(shown, 200);
}

}  // namespace vx::preview_render_thread_tests
