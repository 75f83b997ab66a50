// The preview's real render thread on llvmpipe over a counting movie in a package: the finished
// picture shows the frame at the playhead inside the padding of the background, and snapshot()
// gives it except while the crop is edited or a load failed.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>

#include "app/Preview/PreviewController.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/ManualPreviewTimers.h"
#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::preview_drawing_tests {

// Holds a render lane before a job is drawn, from the given one on, until opened.
class LaneGate {
 public:
  // Lets `jobs` more jobs through, then holds the lane.
  void holdAfter(int jobs) { letThrough_ = jobs; }
  void beforeComposite() {
    if (letThrough_.load() < 0 || letThrough_.fetch_sub(1) > 0) return;
    std::unique_lock lock(mutex_);
    held_ = true;
    changed_.wait(lock, [this] { return open_; });
  }
  bool held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::atomic<int> letThrough_{-1};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool open_ = false;
};

// What the controller told its player; the seeks' completions are held for the test to run.
struct SoundLog {
  std::vector<double> seeks;
  std::vector<std::function<void(bool)>> completions;
  int plays = 0;
};

class LoggedPlayer final : public SeekableAudioPlayer {
 public:
  explicit LoggedPlayer(SoundLog& log) : log_(log) {}
  void seek(double seconds, std::function<void(bool)> completion) override {
    log_.seeks.push_back(seconds);
    log_.completions.push_back(std::move(completion));
  }
  void play() override { ++log_.plays; }
  void pause() override {}
  double currentTime() const override { return NAN; }
  bool isReady() const override { return true; }

 private:
  SoundLog& log_;
};

class PreviewDrawingTest : public ::testing::Test {
 protected:
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  std::filesystem::path folder = testing::makeTestFolder("preview-drawing");
  std::unique_ptr<PreviewController> controller;

  // One render lane, so that the jobs are drawn in the order handed in; the gate holds it.
  LaneGate gate;
  SoundLog sound;

  PreviewDrawingTest() { makeController(); }
  ~PreviewDrawingTest() override {
    gate.open();
    controller.reset();
    main.runPending();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void makeController(int lanes = PreviewController::Services{}.renderLanes) {
    controller.reset();
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.renderLanes = lanes;
    services.beforeComposite = [this] { gate.beforeComposite(); };
    services.buildMix = [](const DemoProject&, const ProjectPackage&) {
      AudioMixer::Result result;
      result.hasAudio = true;
      result.audioMix = AudioMix{};
      return std::expected<AudioMixer::Result, AudioMixError>(std::move(result));
    };
    services.makePlayer = [this](AudioMixer::Result) { return std::make_unique<LoggedPlayer>(sound); };
    controller = std::make_unique<PreviewController>(std::move(services));
  }

  // One refresh of the display: the clock moves on by a refresh, its timers fire, then the view draws.
  void refresh() {
    clock.advanceSeconds(PreviewController::kClockInterval);
    timers.fireDue();
    main.runPending();
    controller->draw();
  }

  // Runs the main thread until the render lanes have drawn `jobs` jobs.
  bool drawnJobs(std::uint64_t jobs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (controller->renderCounts().drawnJobs < jobs && std::chrono::steady_clock::now() < deadline)
      main.runUntil([] { return false; }, std::chrono::milliseconds(5));
    return controller->renderCounts().drawnJobs >= jobs;
  }

  static DemoProject countingProject() {
    DemoProject p;
    p.id = UUID::random();
    p.name = "Counting";
    p.sourceSize = {160, 90};
    p.timeline = Timeline("recording.mov", 2);
    p.assetDurations = {{"recording.mov", 2}};
    p.export_.size = {320, 180};
    p.export_.fps = 30;
    p.background = BackgroundStyle::solid(RGBAColor{0.8, 0.1, 0.1, 1});
    return p;
  }

  ProjectPackage countingPackage() {
    ProjectPackage package{folder / "Counting.recproj"};
    EXPECT_TRUE(package.createDirectories());
    EXPECT_TRUE(testing::makeCountingMovie(package.assetURL("recording.mov")));
    return package;
  }

  void loadAndWait(const DemoProject& project, const ProjectPackage& package) {
    bool done = false;
    controller->load(project, package, [&] { done = true; });
    ASSERT_TRUE(main.runUntil([&] { return done; }, std::chrono::seconds(60)));
  }

  // Draws until the newest picture shows frame `frame` of the counting movie at its centre.
  bool drawUntilFrame(int frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      controller->draw();
      controller->waitForRenderThread();
      main.runUntil([] { return false; }, std::chrono::milliseconds(10));
      bool shows = false;
      controller->withNewestImage([&](const PixelBuffer& picture) {
        shows = std::lround(testing::greyAt(picture, picture.width / 2, picture.height / 2) /
                            (testing::kLumaPerFrame * 255.0 / 219.0)) == frame;
      });
      if (shows) return true;
    }
    return false;
  }
};

TEST_F(PreviewDrawingTest, TheFinishedPictureShowsThePlayheadsFrameOverTheBackground) {
  EXPECT_FALSE(controller->snapshot());
  const ProjectPackage package = countingPackage();
  loadAndWait(countingProject(), package);
  ASSERT_TRUE(controller->loader());
  controller->seek(0.5);
  ASSERT_TRUE(drawUntilFrame(15));
  ASSERT_TRUE(controller->hasRenderer());

  std::optional<PixelBuffer> shown;
  controller->withNewestImage([&](const PixelBuffer& picture) { shown = picture; });
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, 320);
  EXPECT_EQ(shown->height, 180);
  // The padding is the solid background: red high, green low (BGRA bytes).
  const std::uint8_t* corner = shown->bytes.data() + 2 * shown->bytesPerRow + 2 * 4;
  EXPECT_GT(corner[2], 170);
  EXPECT_LT(corner[1], 60);

  // The snapshot is that picture.
  const auto snapshot = controller->snapshot();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(*snapshot, *shown);

  // Seeking on shows the new frame.
  controller->seek(1.0);
  EXPECT_TRUE(drawUntilFrame(30));

  // Never a picture of what the crop hides.
  controller->setEditingCrop(true);
  EXPECT_FALSE(controller->snapshot());
  controller->setEditingCrop(false);
  EXPECT_TRUE(controller->snapshot());

  // A failed load of another package leaves no picture of this one behind.
  ProjectPackage other{folder / "Other.recproj"};
  ASSERT_TRUE(other.createDirectories());
  loadAndWait(countingProject(), other);
  EXPECT_TRUE(controller->loadError());
  EXPECT_FALSE(controller->snapshot());
  EXPECT_FALSE(controller->withNewestImage([](const PixelBuffer&) {}));
}

// Paused, a draw of what the last job drew already hands in nothing, an edit draws again, and a
// seek asks for its place's picture itself: the frame decoded for it is handed in as it arrives,
// with no draw after the seek, and the view's next draw finds it handed in. Before the view has
// had the controller draw, a seek draws nothing.
TEST_F(PreviewDrawingTest, APausedPictureIsDrawnOnceAndASeekAsksForItsPictureItself) {
  const ProjectPackage package = countingPackage();
  DemoProject project = countingProject();
  loadAndWait(project, package);
  controller->seek(0.5);
  EXPECT_EQ(controller->renderCounts().submitted, 0u);
  EXPECT_FALSE(controller->lastPausedJob());
  ASSERT_TRUE(drawUntilFrame(15));
  const std::uint64_t drawn = controller->renderCounts().submitted;
  controller->draw();
  EXPECT_EQ(controller->renderCounts().submitted, drawn);

  project.background = BackgroundStyle::solid(RGBAColor{0.1, 0.8, 0.1, 1});
  controller->update(project);
  controller->draw();
  EXPECT_EQ(controller->renderCounts().submitted, drawn + 1);
  controller->waitForRenderThread();

  controller->seek(1.0);
  int shown = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (shown != 30 && std::chrono::steady_clock::now() < deadline) {
    main.runUntil([] { return false; }, std::chrono::milliseconds(10));
    controller->withNewestImage([&](const PixelBuffer& picture) {
      shown = static_cast<int>(std::lround(testing::greyAt(picture, picture.width / 2, picture.height / 2) /
                                           (testing::kLumaPerFrame * 255.0 / 219.0)));
    });
  }
  EXPECT_EQ(shown, 30);
  const auto handed = controller->lastPausedJob();
  ASSERT_TRUE(handed && handed->frameTime);
  EXPECT_EQ(*handed->frameTime, 1.0);
  const std::uint64_t afterSeek = controller->renderCounts().submitted;
  controller->draw();
  EXPECT_EQ(controller->renderCounts().submitted, afterSeek);
}

// Movies opened ahead serve a load of their own package only: a load of another package shows its
// own movie (here at half the frame rate), and one of theirs shows the frame at its playhead.
TEST_F(PreviewDrawingTest, MoviesOpenedAheadServeOnlyTheLoadOfTheirPackage) {
  const ProjectPackage package = countingPackage();
  const ProjectPackage slower{folder / "Slower.recproj"};
  ASSERT_TRUE(slower.createDirectories());
  ASSERT_TRUE(testing::makeCountingMovie(slower.assetURL("recording.mov"), {.fps = 15}));

  // The camera's movie is not there: nothing is opened for it.
  controller->openAhead(package, {"recording.mov", "camera.mov"});
  loadAndWait(countingProject(), slower);
  controller->seek(0.5);
  ASSERT_TRUE(drawUntilFrame(7));

  controller->openAhead(package, {"recording.mov"});
  loadAndWait(countingProject(), package);
  controller->seek(0.5);
  EXPECT_TRUE(drawUntilFrame(15));
  controller->seek(1.0);
  EXPECT_TRUE(drawUntilFrame(30));
}

// Playing on the manual clock: each refresh shows the frame drawn ahead for its time; an edit
// drops the frames drawn for the document before it, so none of them appears after it; a pause
// stops the playhead on the frame on screen.
TEST_F(PreviewDrawingTest, WhilePlayingEachRefreshShowsTheFrameDrawnAheadForItsTime) {
  const ProjectPackage package = countingPackage();
  DemoProject project = countingProject();
  loadAndWait(project, package);
  controller->seek(0.5);
  ASSERT_TRUE(drawUntilFrame(15));
  const std::uint64_t before = controller->renderCounts().submitted;
  // Frames of the refreshes from the playhead's on, handed in as each is decoded.
  const auto drawnAhead = [&] {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline &&
           controller->renderCounts().submitted < before + PreviewController::kFramesAhead + 1)
      main.runUntil([] { return false; }, std::chrono::milliseconds(5));
    controller->waitForRenderThread();
    return controller->renderCounts().submitted - before;
  };
  controller->play();
  ASSERT_EQ(drawnAhead(), static_cast<std::uint64_t>(PreviewController::kFramesAhead + 1));
  const auto centreFrame = [&] {
    int frame = -1;
    controller->withNewestImage([&](const PixelBuffer& picture) {
      frame = static_cast<int>(std::lround(testing::greyAt(picture, picture.width / 2, picture.height / 2) /
                                           (testing::kLumaPerFrame * 255.0 / 219.0)));
    });
    return frame;
  };
  // Refresh n after the start shows the frame due at 0.5 + n/60 s: the movie's frame at 30 fps.
  for (int refresh = 0; refresh <= 3; ++refresh) {
    controller->draw();
    const auto shown = controller->shownPicture();
    ASSERT_TRUE(shown && shown->due) << refresh;
    EXPECT_NEAR(*shown->due, 0.5 + refresh / 60.0, 1e-9);
    EXPECT_EQ(centreFrame(), 15 + refresh / 2) << refresh;
    clock.advanceSeconds(1.0 / 60);
  }

  // An edit: the frames drawn ahead for the red background are never shown; those drawn for the
  // green one are, at their time.
  const std::uint64_t serial = controller->imageSerial();
  project.background = BackgroundStyle::solid(RGBAColor{0.1, 0.8, 0.1, 1});
  controller->update(project);
  controller->waitForRenderThread();
  controller->draw();
  EXPECT_EQ(controller->imageSerial(), serial) << "a frame drawn for the document before the edit";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (controller->imageSerial() == serial && std::chrono::steady_clock::now() < deadline) {
    main.runUntil([] { return false; }, std::chrono::milliseconds(5));
    controller->waitForRenderThread();
    controller->draw();
  }
  std::optional<PixelBuffer> shown;
  controller->withNewestImage([&](const PixelBuffer& picture) { shown = picture; });
  ASSERT_TRUE(shown);
  const std::uint8_t* corner = shown->bytes.data() + 2 * shown->bytesPerRow + 2 * 4;
  EXPECT_GT(corner[1], 170) << "green";
  EXPECT_LT(corner[2], 60) << "not red";

  // Paused, the playhead is the time of the frame on screen.
  const double onScreen = *controller->shownPicture()->due;
  clock.advanceSeconds(0.2 / 60);
  timers.fireDue();
  main.runPending();
  controller->pause();
  EXPECT_DOUBLE_EQ(controller->time(), onScreen);
}

// The clock starts once the frame at the playhead and those of the next refreshes are drawn, and
// the first of them goes on screen with it: a clock started on the first frame alone reached the
// next refreshes while their frames were still being drawn, and each of those showed the frame
// before it again. Until then the paused playhead's picture stays.
TEST_F(PreviewDrawingTest, PlaybackStartsOnceTheFramesOfItsFirstRefreshesAreDrawn) {
  makeController(1);
  loadAndWait(countingProject(), countingPackage());
  controller->seek(0.5);
  ASSERT_TRUE(drawUntilFrame(15));
  const std::uint64_t drawn = controller->renderCounts().drawnJobs;
  // The frame at the playhead is drawn; the lane holds the next one.
  gate.holdAfter(1);
  controller->play();
  ASSERT_TRUE(drawnJobs(drawn + 1));
  ASSERT_TRUE(main.runUntil([&] { return gate.held(); }, std::chrono::seconds(60)));
  for (int held = 0; held < 3; ++held) {
    refresh();
    const auto shown = controller->shownPicture();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(shown->due) << "a frame drawn ahead on screen before the clock starts, refresh " << held;
    EXPECT_DOUBLE_EQ(controller->time(), 0.5);
  }

  gate.open();
  ASSERT_TRUE(drawnJobs(drawn + PreviewController::kStartLead + 1));
  for (std::int64_t frame = 0; frame <= PreviewController::kStartLead + 3; ++frame) {
    ASSERT_TRUE(drawnJobs(drawn + static_cast<std::uint64_t>(frame) + 1));
    if (frame == 0)
      controller->draw();
    else
      refresh();
    const auto shown = controller->shownPicture();
    ASSERT_TRUE(shown && shown->due) << frame;
    EXPECT_NEAR(*shown->due, 0.5 + static_cast<double>(frame) / 60, 1e-9) << frame;
  }
}

// Frames that never come do not hold the clock for long: it starts kStartHold after play().
TEST_F(PreviewDrawingTest, PlaybackStartsAfterTheStartHoldWithoutItsFrames) {
  makeController(1);
  loadAndWait(countingProject(), countingPackage());
  controller->seek(0.5);
  ASSERT_TRUE(drawUntilFrame(15));
  gate.holdAfter(0);
  controller->play();
  ASSERT_TRUE(main.runUntil([&] { return gate.held(); }, std::chrono::seconds(60)));
  for (double held = PreviewController::kClockInterval; held < PreviewController::kStartHold - 1e-6;
       held += PreviewController::kClockInterval) {
    refresh();
    EXPECT_DOUBLE_EQ(controller->time(), 0.5);
  }
  refresh();
  refresh();
  EXPECT_GT(controller->time(), 0.5);
  EXPECT_TRUE(controller->isPlaying());
}

// The sound from the playhead is queued while the clock is held, and the clock starts only with
// it: a sound asked for at the release joined the picture tens of milliseconds late on a busy
// machine.
TEST_F(PreviewDrawingTest, TheSoundIsQueuedWhileTheClockIsHeldAndStartsWithIt) {
  makeController(1);
  DemoProject project = countingProject();
  project.audioTracks.push_back(AudioTrack{});
  loadAndWait(project, countingPackage());
  ASSERT_TRUE(main.runUntil([&] { return controller->hasAudioPlayer(); }, std::chrono::seconds(60)));
  controller->seek(0.5);
  ASSERT_TRUE(drawUntilFrame(15));
  const std::uint64_t drawn = controller->renderCounts().drawnJobs;
  controller->play();
  ASSERT_EQ(sound.seeks, std::vector<double>{0.5}) << "the sound is asked for at play()";
  // The first frames are drawn, the sound not yet queued: the clock waits.
  ASSERT_TRUE(drawnJobs(drawn + PreviewController::kStartLead + 1));
  refresh();
  EXPECT_DOUBLE_EQ(controller->time(), 0.5);
  EXPECT_EQ(sound.plays, 0);
  // Queued while held, it waits for the clock.
  sound.completions.back()(true);
  EXPECT_EQ(sound.plays, 0);
  controller->draw();
  EXPECT_EQ(sound.plays, 1) << "the sound starts with the clock";
  EXPECT_EQ(sound.seeks.size(), 1u) << "from where it was queued";
  refresh();
  EXPECT_NEAR(controller->time(), 0.5 + PreviewController::kClockInterval, 1e-9);
}

}  // namespace vx::preview_drawing_tests
