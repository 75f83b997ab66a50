// The preview's render lanes on llvmpipe: submitting a job never waits for the GPU, even while
// the GPU is held on a frame; jobs handed in meanwhile are replaced by the newest, which is the
// picture that appears once the GPU goes on. Frames drawn ahead wait for their time, and those
// dropped (an edit) or left when the lanes stop are never shown; while the playback clock runs, a
// lane leaves the frames it would finish too late. What one lane compiled, the others run while idle.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Preview/PreviewRenderThread.h"
#include "core/Project/DemoProject.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ThreadPriority.h"
#include "render/Compose/FrameComposer.h"
#include "render/GPU/GLRenderer.h"
#include "render/GPU/TextureSlot.h"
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

// Jobs over a flat 64×36 document whose picture is one grey, so that the picture shows the job.
struct GreyJobs {
  DemoProject project = [] {
    DemoProject p;
    p.sourceSize = {64, 36};
    p.timeline = Timeline("recording.mov", 2);
    p.assetDurations = {{"recording.mov", 2}};
    p.export_.size = {64, 36};
    p.screen = ScreenStyle::flat();
    p.export_.fit = ContentFit::fill;
    return p;
  }();
  std::shared_ptr<const DemoProject> document = std::make_shared<const DemoProject>(project);
  FrameComposer composer{project, Size2{64, 36}, ContentFit::fill};

  PreviewRenderThread::Job operator()(int grey, std::optional<double> due = std::nullopt) const {
    PreviewRenderThread::Job j;
    j.project = document;
    j.canvas = {64, 36};
    j.state = composer.state(0.5, 1.0 / 60);
    j.frame = PreviewFrameLoader::Frame{
        static_cast<double>(grey), grey / 255.0, testing::greyFrame(64, 36, grey), {}, {}, true};
    j.due = due;
    return j;
  }
};

int shownGrey(const PreviewRenderThread& thread) {
  int shown = -1;
  thread.images().withFront([&](const PixelBuffer& p) { shown = p.bytes[(18 * 64 + 32) * 4]; });
  return shown;
}

// What shows once `grey` does, or after a minute without it.
int shownGreyWithin(const PreviewRenderThread& thread, int grey) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (shownGrey(thread) != grey && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return shownGrey(thread);
}

// The paused playhead's pictures are drawn on one lane, which keeps what they need made; while that
// lane is held on a frame drawn ahead, another draws them.
TEST(PreviewRenderThread, PausedPicturesKeepToTheFirstLaneUnlessItIsBusy) {
  const GreyJobs job;
  std::mutex mutex;
  std::vector<std::thread::id> drawnOn;
  GPUGate gate;
  std::atomic<bool> holdsFirst = false;
  std::atomic<bool> firstHeld = false;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] {
    std::thread::id first;
    {
      std::lock_guard lock(mutex);
      drawnOn.push_back(std::this_thread::get_id());
      first = drawnOn.front();
    }
    if (holdsFirst && std::this_thread::get_id() == first && !firstHeld.exchange(true)) gate.hold();
  };
  PreviewRenderThread thread(std::move(callbacks));
  thread.waitUntilIdle();
  for (int grey = 40; grey <= 140; grey += 20) {
    thread.submit(job(grey));
    thread.waitUntilIdle();
  }
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(drawnOn.size(), 6u);
    for (const auto& lane : drawnOn) EXPECT_EQ(lane, drawnOn.front());
  }
  // Frames drawn ahead until the first lane takes one and is held on it: the paused picture still
  // appears.
  holdsFirst = true;
  for (int tries = 0; tries < 100 && !firstHeld; ++tries) {
    thread.submit(job(60, 1.0 + tries));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (!firstHeld && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(firstHeld);
  ASSERT_TRUE(gate.waitForArrival(1));
  thread.submit(job(200));
  EXPECT_EQ(shownGreyWithin(thread, 200), 200);
  gate.open();
  thread.waitUntilIdle();
}

// A paused job held on its lane does not hold up the next, drawn beside it; the held one, finished
// after it, never replaces its picture.
TEST(PreviewRenderThread, ThePausedPlayheadsNextJobIsDrawnBesideTheOneUnderWay) {
  const GreyJobs job;
  GPUGate gate;
  PreviewRenderThread::Callbacks callbacks;
  std::atomic<bool> first = true;
  callbacks.beforeComposite = [&] {
    if (first.exchange(false)) gate.hold();
  };
  PreviewRenderThread thread(std::move(callbacks));
  thread.waitUntilIdle();
  thread.submit(job(40));
  ASSERT_TRUE(gate.waitForArrival(1));
  thread.submit(job(200));
  EXPECT_EQ(shownGreyWithin(thread, 200), 200);
  gate.open();
  thread.waitUntilIdle();
  EXPECT_EQ(shownGrey(thread), 200);
  EXPECT_EQ(thread.rendered(), 1u);
  EXPECT_EQ(thread.dropped(), 1u);
}

// What one lane compiled for a job, the other runs while idle: the job it takes while the first is
// held on the next finds its programs run, as the first lane's does; compiled on that job's time,
// its picture came after the next lane's and was thrown away.
TEST(PreviewRenderThread, ProgramsOneLaneRanFirstTheOtherRunsBeforeItsFirstJob) {
  const GreyJobs job;
  GPUGate gate;
  std::atomic<bool> holds = false;
  std::atomic<bool> held = false;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] {
    if (holds && !held.exchange(true)) gate.hold();
  };
  PreviewRenderThread thread(std::move(callbacks), 2);
  thread.waitUntilIdle();
  thread.submit(job(60));
  thread.waitUntilIdle();
  EXPECT_EQ(thread.coldJobs(), 1u);
  holds = true;
  thread.submit(job(100));
  ASSERT_TRUE(gate.waitForArrival(1));
  thread.submit(job(140));
  EXPECT_EQ(shownGreyWithin(thread, 140), 140);
  gate.open();
  thread.waitUntilIdle();
  EXPECT_EQ(thread.coldJobs(), 1u);
  EXPECT_EQ(thread.rendered(), 2u);
  EXPECT_EQ(shownGrey(thread), 140);
}

// A picture handed in again (a scrub's kept key frame) shows as it did, and so does the one after it.
TEST(PreviewRenderThread, APictureHandedInAgainShowsAsBefore) {
  const GreyJobs job;
  PreviewRenderThread thread({}, 1);
  const auto a = job(60), b = job(180);
  for (const auto* next : {&a, &a, &b, &a, &b}) {
    thread.submit(*next);
    thread.waitUntilIdle();
    EXPECT_EQ(shownGrey(thread), next == &a ? 60 : 180);
  }
}

TEST(PreviewRenderThread, SubmittingNeverWaitsForTheGPUAndTheNewestJobIsDrawn) {
  const GreyJobs job;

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
  EXPECT_EQ(shownGrey(thread), 200);
}

// Warmed up, the lanes draw nothing before the first job, and the first frame the later lanes
// draw for its programs is nobody's picture: nothing is shown, called back or counted for it.
TEST(PreviewRenderThread, AWarmedUpLaneShowsNothingOfItsWarmUpAndDrawsTheFirstJobAsItIs) {
  const GreyJobs job;
  std::atomic<int> called = 0;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.onImage = [&](std::uint64_t) { ++called; };
  PreviewRenderThread thread(std::move(callbacks), PreviewRenderThread::kLanes, true);
  thread.waitUntilIdle();
  EXPECT_EQ(called, 0);
  EXPECT_EQ(thread.rendered(), 0u);
  EXPECT_EQ(thread.stepTimes().jobs, 0u);
  EXPECT_FALSE(thread.images().withFront([](const PixelBuffer&) {}));

  thread.submit(job(120));
  thread.waitUntilIdle();
  EXPECT_EQ(shownGrey(thread), 120);
  EXPECT_EQ(thread.rendered(), 1u);
  EXPECT_EQ(called, 1);
}

// Warmed up, the first lane draws the first frame while the others only compile its programs: a
// newer job waits for it rather than going to another lane. Once it has drawn, the other lanes
// draw beside the first.
TEST(PreviewRenderThread, WarmedUpTheOtherLanesDrawNoJobUntilTheFirstHasDrawnAFrame) {
  const GreyJobs job;
  GPUGate first, later;
  std::atomic<int> composites = 0;
  std::atomic<bool> holdsLater = false;
  std::mutex mutex;
  std::vector<std::thread::id> drawnOn;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] {
    {
      std::lock_guard lock(mutex);
      drawnOn.push_back(std::this_thread::get_id());
    }
    if (composites++ == 0) first.hold();
    if (holdsLater.exchange(false)) later.hold();
  };
  PreviewRenderThread thread(std::move(callbacks), PreviewRenderThread::kLanes, true);
  thread.submit(job(40));
  ASSERT_TRUE(first.waitForArrival(1));
  thread.submit(job(200));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(composites, 1) << "another lane drew while the first frame was drawn";
  first.open();
  EXPECT_EQ(shownGreyWithin(thread, 200), 200);
  thread.waitUntilIdle();
  {
    std::lock_guard lock(mutex);
    ASSERT_EQ(drawnOn.size(), 2u);
    EXPECT_EQ(drawnOn[0], drawnOn[1]);
  }
  // Made now: a job held on its lane does not hold up the next.
  holdsLater = true;
  thread.submit(job(80));
  ASSERT_TRUE(later.waitForArrival(1));
  thread.submit(job(160));
  EXPECT_EQ(shownGreyWithin(thread, 160), 160);
  later.open();
  thread.waitUntilIdle();
  EXPECT_EQ(shownGrey(thread), 160);
}

TEST(PreviewRenderThread, FramesDrawnAheadAreShownAtTheirTimeAndNeverOnceDropped) {
  const GreyJobs job;
  GPUGate gate;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] { gate.hold(); };
  PreviewRenderThread thread(std::move(callbacks));

  // Being drawn on both lanes and queued behind them when the frames ahead are dropped (an edit):
  // none of them is ever shown.
  for (int i = 0; i < 4; ++i) thread.submit(job(20 + i, i / 60.0));
  ASSERT_TRUE(gate.waitForArrival(PreviewRenderThread::kLanes));
  thread.dropAhead();
  gate.open();
  thread.waitUntilIdle();
  EXPECT_EQ(thread.present(10), 0u);
  EXPECT_EQ(thread.images().waiting(), 0u);
  EXPECT_EQ(thread.dropped(), 4u - PreviewRenderThread::kLanes);

  // Handed in after the drop: each waits for its time, then shows.
  for (int i = 1; i <= 4; ++i) thread.submit(job(40 * i, i / 60.0));
  thread.waitUntilIdle();
  EXPECT_EQ(thread.images().waiting(), 4u);
  EXPECT_EQ(thread.present(0.5 / 60), 0u);
  EXPECT_EQ(shownGrey(thread), -1);
  struct Case {
    double time;
    int grey;
  };
  for (const Case c : {Case{1.0 / 60, 40}, Case{2.5 / 60, 80}, Case{4.0 / 60, 160}}) {
    thread.present(c.time);
    EXPECT_EQ(shownGrey(thread), c.grey) << c.time;
  }
  // Only the pictures shown count as rendered; the one passed over at 4/60 s does not.
  EXPECT_EQ(thread.rendered(), 3u);
}

// The lane is held on a frame while the playback clock moves on past the frames queued behind it:
// those whose time went by are left, counted as late, never drawn; those it can still finish in
// time are drawn. With the clock stopped (paused, or held at the start) every frame is drawn.
TEST(PreviewRenderThread, WhilePlayingALaneLeavesTheFramesItWouldFinishTooLate) {
  const GreyJobs job;
  GPUGate gate;
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] { gate.hold(); };
  PreviewRenderThread thread(std::move(callbacks), 1);
  ManualClock clock;
  constexpr double kRefresh = 1.0 / 60;
  thread.setPlayback(PreviewRenderThread::Playback{&clock, clock.seconds(), kRefresh / 2});

  thread.submit(job(10, 0.0));
  ASSERT_TRUE(gate.waitForArrival(1));
  for (int frame = 1; frame <= 8; ++frame) thread.submit(job(20 * frame, frame * kRefresh));
  // The first frame takes two refreshes to draw.
  clock.advanceSeconds(2 * kRefresh);
  gate.open();
  thread.waitUntilIdle();
  // Due before the playback clock's time when the lane came to them.
  EXPECT_GE(thread.late(), 2u);
  // It draws a frame in two refreshes: from the fourth on each is finished in time.
  for (int frame = 4; frame <= 8; ++frame)
    EXPECT_TRUE(thread.images().waitingFor(frame * kRefresh)) << frame;
  for (int frame = 1; frame <= 2; ++frame)
    EXPECT_FALSE(thread.images().waitingFor(frame * kRefresh)) << frame;
  EXPECT_EQ(thread.late() + thread.images().waiting(), 9u) << "each frame drawn or left";

  thread.dropAhead();
  thread.setPlayback(std::nullopt);
  const std::uint64_t late = thread.late();
  for (int frame = 0; frame < 3; ++frame) thread.submit(job(30 + frame, frame * kRefresh));
  thread.waitUntilIdle();
  EXPECT_EQ(thread.images().waiting(), 3u);
  EXPECT_EQ(thread.late(), late);
}

// Stopping with frames queued ahead and one being drawn: the job under way ends, the rest are
// dropped, and nothing is called back afterwards.
TEST(PreviewRenderThread, StoppingWhileFramesAreAheadDropsThem) {
  const GreyJobs job;
  GPUGate gate;
  std::atomic<int> images{0};
  PreviewRenderThread::Callbacks callbacks;
  callbacks.beforeComposite = [&] { gate.hold(); };
  callbacks.onImage = [&](std::uint64_t) { ++images; };
  auto thread = std::make_unique<PreviewRenderThread>(std::move(callbacks));
  for (int i = 0; i < 6; ++i) thread->submit(job(30 + i, i / 60.0));
  ASSERT_TRUE(gate.waitForArrival(PreviewRenderThread::kLanes));
  std::thread opener([&] { gate.open(); });
  thread.reset();
  opener.join();
  // Pictures drawn ahead are shown by present() only; none was called.
  EXPECT_EQ(images.load(), 0);
}

// Processor ticks spent so far by this process's threads at the nice value `nice`.
long ticksAtNice(int nice) {
  long ticks = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
       it.increment(error)) {
    std::ifstream file(it->path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;  // the thread ended
    std::istringstream rest(stat.substr(close + 1));
    // After the name: the state, then the fields up to the processor times and the nice value.
    std::vector<std::string> fields;
    for (std::string field; fields.size() < 17 && rest >> field;) fields.push_back(field);
    if (fields.size() < 17 || std::stoi(fields[16]) != nice) continue;
    ticks += std::stol(fields[11]) + std::stol(fields[12]);
  }
  return ticks;
}

// A renderer made at the background priority beside the lanes, as an export's is: its dispatches
// run on shader threads at that priority, never on those of the lanes' display.
TEST(PreviewRenderThread, ABackgroundRenderersDispatchesRunAtItsPriorityBesideTheLanes) {
  const int base = ThreadPriority::callingThreadNice();
  if (base + ThreadPriority::kBackgroundSteps > 19) GTEST_SKIP() << "the tests run at nice " << base;
  const GreyJobs job;
  PreviewRenderThread lanes({}, 1);
  lanes.submit(job(40));
  ASSERT_EQ(shownGreyWithin(lanes, 40), 40);
  const int background = base + ThreadPriority::kBackgroundSteps;
  const long before = ticksAtNice(base);
  long drawnAtBackground = 0;
  bool drew = false;
  std::jthread([&] {
    ThreadPriority::lowerCallingThread(ThreadPriority::kBackgroundSteps);
    auto renderer = GLRenderer::make();
    if (!renderer) return;
    const Size2 canvas{1920, 1080};
    const FrameComposer composer(job.project, canvas, ContentFit::fill);
    const FrameState state = composer.state(0.5, 1.0 / 60);
    gpu::GPUContext& context = (*renderer)->device();
    std::optional<gpu::GPUTexture> screen;
    auto into = (*renderer)->makeTexture(1920, 1080);
    if (!into || !TextureSlot::upload(context, screen, *testing::greyFrame(1920, 1080, 90))) return;
    const long startedAt = ticksAtNice(background);
    // Enough composites for the shader threads' processor time to show in whole ticks.
    for (int i = 0; i < 40; ++i)
      if (!(*renderer)->render(state, job.project, {.screen = &*screen}, *into, true)) return;
    drawnAtBackground = ticksAtNice(background) - startedAt;
    drew = true;
  }).join();
  ASSERT_TRUE(drew);
  const long drawnAtBase = ticksAtNice(base) - before;
  EXPECT_GT(drawnAtBackground, 4 * drawnAtBase) << drawnAtBackground << " ticks at nice " << background << ", "
                                                << drawnAtBase << " at nice " << base;
}

}  // namespace vx::preview_render_thread_tests
