// The preview controller's clock, seeking, stepping, scrubbing, revision events, proxy size and
// sound on the manual clock, the manual main queue and a player that records what it is told.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/Preview/PreviewController.h"
#include "core/Project/DemoProject.h"
#include "core/Project/ProjectPackage.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/ManualPreviewTimers.h"
#include "tests/support/GeneratedMovies.h"
#include "tests/support/SyntheticMedia.h"

namespace vx::preview_controller_tests {

using testing::makeTestFolder;

// What the controller told its player, with the seeks' completions held for the test to run.
struct PlayerLog {
  std::vector<double> seeks;
  std::vector<std::function<void(bool)>> completions;
  int plays = 0;
  int pauses = 0;
  // Where the player says it is; none: not a number.
  std::function<double()> position;
  bool ready = true;
  int made = 0;
};

class RecordingPlayer final : public SeekableAudioPlayer {
 public:
  explicit RecordingPlayer(std::shared_ptr<PlayerLog> log) : log_(std::move(log)) {}
  void seek(double seconds, std::function<void(bool)> completion) override {
    log_->seeks.push_back(seconds);
    log_->completions.push_back(std::move(completion));
  }
  void play() override { ++log_->plays; }
  void pause() override { ++log_->pauses; }
  double currentTime() const override { return log_->position ? log_->position() : NAN; }
  bool isReady() const override { return log_->ready; }

 private:
  std::shared_ptr<PlayerLog> log_;
};

DemoProject projectOf(double seconds, std::int64_t fps = 30) {
  DemoProject p;
  p.id = UUID::random();
  p.name = "Clock";
  p.timeline = Timeline("recording.mov", seconds);
  p.assetDurations = {{"recording.mov", seconds}};
  p.export_.fps = fps;
  return p;
}

class PreviewControllerTest : public ::testing::Test {
 protected:
  ManualClock clock;
  ManualMainQueue main;
  ManualPreviewTimers timers{clock};
  std::shared_ptr<PlayerLog> log = std::make_shared<PlayerLog>();
  int mixBuilds = 0;
  std::filesystem::path folder = makeTestFolder("preview-controller");
  std::unique_ptr<PreviewController> controller;
  std::vector<double> reported;
  int ended = 0;

  PreviewControllerTest() { controller = make(); }
  ~PreviewControllerTest() override {
    controller.reset();
    main.runPending();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  std::unique_ptr<PreviewController> make() {
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.makesRenderer = false;
    services.buildMix = [this](const DemoProject&, const ProjectPackage&) {
      ++mixBuilds;
      AudioMixer::Result result;
      result.hasAudio = true;
      result.audioMix = AudioMix{};
      return std::expected<AudioMixer::Result, AudioMixError>(std::move(result));
    };
    services.makePlayer = [log = log](AudioMixer::Result) -> std::unique_ptr<SeekableAudioPlayer> {
      ++log->made;
      return std::make_unique<RecordingPlayer>(log);
    };
    auto made = std::make_unique<PreviewController>(std::move(services));
    made->setOnTimeChange([this](double t) { reported.push_back(t); });
    made->setOnEnded([this] { ++ended; });
    return made;
  }

  // A package whose recording is a counting movie (or missing).
  ProjectPackage package(const std::string& name, bool withMovie = true) {
    ProjectPackage p{folder / (name + ".recproj")};
    EXPECT_TRUE(p.createDirectories());
    if (withMovie) {
      testing::CountingMovie movie;
      movie.seconds = 1;
      EXPECT_TRUE(testing::makeCountingMovie(p.assetURL("recording.mov"), movie));
    }
    return p;
  }

  void loadAndWait(const DemoProject& project, const ProjectPackage& p) {
    bool done = false;
    controller->load(project, p, [&] { done = true; });
    ASSERT_TRUE(main.runUntil([&] { return done; }, std::chrono::seconds(60)));
  }

  // Loads `project` without a recording to open: only the stored document and composers change.
  void store(const DemoProject& project) {
    DemoProject copy = project;
    controller->update(copy);
  }

  void advance(double seconds) {
    clock.advanceSeconds(seconds);
    timers.fireDue();
    main.runPending();
  }
};

TEST_F(PreviewControllerTest, SeekClampsAndAlwaysCountsARevision) {
  // Without a project everything is 0, yet the seek is reported and counted.
  controller->seek(5);
  EXPECT_EQ(controller->time(), 0);
  EXPECT_EQ(controller->revision(), 1);
  EXPECT_EQ(reported, std::vector<double>{0});

  store(projectOf(10));
  const std::int64_t before = controller->revision();
  struct Case {
    double asked;
    double expected;
  };
  for (const Case c : {Case{-1, 0}, Case{4.5, 4.5}, Case{4.5, 4.5}, Case{99, 10}, Case{NAN, 0}}) {
    controller->seek(c.asked);
    EXPECT_EQ(controller->time(), c.expected) << c.asked;
  }
  EXPECT_EQ(controller->revision(), before + 5);
}

TEST_F(PreviewControllerTest, StepMovesByWholeFramesWithinTheVideo) {
  struct Case {
    double duration;
    std::int64_t fps;
    double from;
    std::int64_t frames;
    double expected;
  };
  const Case cases[] = {
      {10, 30, 0, 1, 1.0 / 30},     {2, 30, 59.0 / 30, 1, 59.0 / 30}, {2, 30, 2.0 / 30, -5, 0},
      {10, 1, 3.2, 1, 4},           {10, 0, 3.2, -1, 2},               {2, 30, 2, 10, 59.0 / 30},
  };
  for (const Case& c : cases) {
    store(projectOf(c.duration, c.fps));
    controller->seek(c.from);
    controller->step(c.frames);
    EXPECT_NEAR(controller->time(), c.expected, 1e-9) << c.duration << " " << c.fps << " " << c.from;
  }
}

TEST_F(PreviewControllerTest, StepWithoutAProjectDoesNothingAndStepWhilePlayingPauses) {
  controller->step(3);
  EXPECT_EQ(controller->revision(), 0);
  store(projectOf(10));
  controller->play();
  controller->step(1);
  EXPECT_FALSE(controller->isPlaying());
  EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(PreviewControllerTest, TheClockDerivesEveryTickFromItsAnchor) {
  store(projectOf(2));
  controller->seek(0.5);
  reported.clear();
  const std::int64_t revision = controller->revision();
  controller->play();
  EXPECT_TRUE(controller->isPlaying());
  // Ticks that come late only delay the report; the time is never an accumulation of intervals.
  advance(0.3);
  ASSERT_FALSE(reported.empty());
  EXPECT_NEAR(reported.back(), 0.8, 1e-9);
  advance(1.0 / 60);
  EXPECT_NEAR(reported.back(), 0.8 + 1.0 / 60, 1e-9);
  // Ticks do not count as revisions.
  EXPECT_EQ(controller->revision(), revision);
  // Reaching the end stops exactly at the duration, reports it once and then tells of the end.
  reported.clear();
  advance(5);
  EXPECT_FALSE(controller->isPlaying());
  EXPECT_EQ(controller->time(), 2);
  EXPECT_EQ(reported, std::vector<double>{2});
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(timers.activeCount(), 0u);
}

TEST_F(PreviewControllerTest, PlayRewindsNearTheEndAndRefusesAnEmptyVideo) {
  controller->play();
  EXPECT_FALSE(controller->isPlaying());
  store(projectOf(0));
  controller->play();
  EXPECT_FALSE(controller->isPlaying());

  store(projectOf(3));
  controller->seek(2.995);
  reported.clear();
  const std::int64_t revision = controller->revision();
  controller->play();
  // The rewind is silent: neither reported nor counted until the first tick.
  EXPECT_EQ(controller->time(), 0);
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(controller->revision(), revision);
  advance(0.5);
  EXPECT_NEAR(reported.back(), 0.5, 1e-9);
  // A seek while playing re-anchors the clock.
  controller->seek(2);
  advance(0.25);
  EXPECT_NEAR(controller->time(), 2.25, 1e-9);
  controller->pause();
  controller->pause();
  EXPECT_NEAR(controller->time(), 2.25, 1e-9);
}

TEST_F(PreviewControllerTest, ScrubbingSettlesAfterTheLastSeek) {
  store(projectOf(10));
  EXPECT_TRUE(controller->wantsExactFrames());
  const std::int64_t r0 = controller->revision();
  controller->setScrubbing(true);
  EXPECT_EQ(controller->revision(), r0 + 1);
  EXPECT_FALSE(controller->wantsExactFrames());
  controller->seek(1);
  advance(0.1);
  controller->seek(2);
  advance(0.1);
  EXPECT_FALSE(controller->wantsExactFrames());
  const std::int64_t r1 = controller->revision();
  advance(0.03);
  EXPECT_TRUE(controller->wantsExactFrames());
  EXPECT_EQ(controller->revision(), r1 + 1);

  // Ending the scrub while a settle is pending cancels it; frames are exact at once.
  controller->seek(3);
  controller->setScrubbing(false);
  EXPECT_TRUE(controller->wantsExactFrames());
  const std::int64_t r2 = controller->revision();
  advance(0.5);
  EXPECT_EQ(controller->revision(), r2);
  controller->setScrubbing(false);
  EXPECT_EQ(controller->revision(), r2);
}

TEST_F(PreviewControllerTest, EditingCropCountsOnlyARealChangeWithAProject) {
  controller->setEditingCrop(true);
  EXPECT_EQ(controller->revision(), 0);
  controller->setEditingCrop(false);

  DemoProject p = projectOf(10);
  p.sourceCrop = NormalizedRect{0.25, 0.25, 0.5, 0.5};
  store(p);
  const std::int64_t r = controller->revision();
  controller->setEditingCrop(false);
  EXPECT_EQ(controller->revision(), r);
  controller->setEditingCrop(true);
  EXPECT_EQ(controller->revision(), r + 1);
  // The overlay maps over the whole source while the crop is edited.
  ASSERT_TRUE(controller->canvasComposer());
  EXPECT_FALSE(controller->canvasComposer()->project().sourceCrop);
  controller->setEditingCrop(false);
  EXPECT_TRUE(controller->canvasComposer()->project().sourceCrop);
}

TEST_F(PreviewControllerTest, StoresTellObserversOnlyOfChanges) {
  int times = 0, playing = 0, canvases = 0, composers = 0;
  auto a = controller->observeTime([&](double) { ++times; });
  auto b = controller->observeIsPlaying([&](bool) { ++playing; });
  auto c = controller->observePreviewCanvas([&](Size2) { ++canvases; });
  auto d = controller->observeCanvasComposer([&](const auto&) { ++composers; });
  store(projectOf(10));
  store(projectOf(10));
  // The canvas stays 1280 × 720 over both updates; the composer is stored, and told, each time.
  EXPECT_EQ(canvases, 1);
  EXPECT_EQ(composers, 2);
  controller->seek(1);
  controller->seek(1);
  EXPECT_EQ(times, 1);
  controller->pause();
  EXPECT_EQ(playing, 0);
}

TEST_F(PreviewControllerTest, ProxyCanvasAndItsHysteresis) {
  struct CanvasCase {
    Size2 exportSize;
    Size2 expected;
  };
  for (const CanvasCase& c : {CanvasCase{{1920, 1080}, {1280, 720}}, CanvasCase{{1080, 1920}, {720, 1280}},
                              CanvasCase{{1280, 720}, {1280, 720}}, CanvasCase{{641, 361}, {640, 360}}}) {
    DemoProject p = projectOf(10);
    p.export_.size = c.exportSize;
    EXPECT_EQ(controller->proxyCanvas(p), c.expected) << c.exportSize.width;
  }

  // Without a project the export cap is 1920.
  controller->setPreviewSize(1000, 500, 2);
  EXPECT_EQ(controller->proxyLongEdge(), 1920);
  EXPECT_EQ(controller->revision(), 1);
  EXPECT_FALSE(controller->canvasComposer());
  // Degenerate sizes change nothing.
  controller->setPreviewSize(1, 500, 2);
  controller->setPreviewSize(800, 500, 0);
  EXPECT_EQ(controller->revision(), 1);

  auto fresh = [&](Size2 exportSize) {
    controller = make();
    DemoProject p = projectOf(10);
    p.export_.size = exportSize;
    store(p);
  };
  struct SizeCase {
    Size2 exportSize;
    double width;
    double scale;
    std::int64_t expected;
  };
  for (const SizeCase& c : {SizeCase{{1280, 720}, 1200, 2, 1280}, SizeCase{{640, 360}, 1200, 2, 640},
                            SizeCase{{1920, 1080}, 800, 2, 1600}, SizeCase{{3840, 2160}, 704, 2, 1280},
                            SizeCase{{3840, 2160}, 704.5, 2, 1409}}) {
    fresh(c.exportSize);
    controller->setPreviewSize(c.width, c.width / 2, c.scale);
    EXPECT_EQ(controller->proxyLongEdge(), c.expected) << c.width;
  }
  // 1600 × 900 after the first change; a small growth keeps it.
  fresh({1920, 1080});
  controller->setPreviewSize(800, 450, 2);
  EXPECT_EQ(controller->previewCanvas(), (Size2{1600, 900}));
  const std::int64_t r = controller->revision();
  controller->setPreviewSize(820, 460, 2);
  EXPECT_EQ(controller->proxyLongEdge(), 1600);
  EXPECT_EQ(controller->revision(), r);
}

TEST_F(PreviewControllerTest, LoadErrorsNameTheProblemAndAreCountedOnce) {
  // The recording file is missing.
  const ProjectPackage missing = package("missing", false);
  const std::int64_t r = controller->revision();
  loadAndWait(projectOf(1), missing);
  EXPECT_EQ(controller->loadError(), std::optional<std::string>("The recording file is missing from this project."));
  EXPECT_EQ(controller->revision(), r + 1);
  EXPECT_FALSE(controller->loader());

  // Something there that is no movie file is said as it is, never called missing.
  const ProjectPackage piped = package("piped", false);
  ASSERT_TRUE(piped.createDirectories());
  ASSERT_EQ(::mkfifo(piped.assetDestination("recording.mov").c_str(), 0600), 0);
  loadAndWait(projectOf(1), piped);
  EXPECT_EQ(controller->loadError(),
            std::optional<std::string>("The recording file recording.mov is a pipe, not a movie file."));
  const ProjectPackage device = package("device", false);
  ASSERT_TRUE(device.createDirectories());
  std::filesystem::create_symlink("/dev/zero", device.assetDestination("recording.mov"));
  loadAndWait(projectOf(1), device);
  EXPECT_EQ(controller->loadError(),
            std::optional<std::string>(
                "The recording file recording.mov is a link to a device, which Vexmara does not follow."));

  // A movie without a video track.
  const ProjectPackage silent = package("silent", false);
  ASSERT_TRUE(testing::runFFmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac", silent.assetURL("recording.mov")));
  loadAndWait(projectOf(1), silent);
  EXPECT_EQ(controller->loadError(), std::optional<std::string>("The recording has no video track."));
  EXPECT_FALSE(controller->loader());
  EXPECT_FALSE(controller->snapshot());

  // A good load clears the message and installs a loader.
  const ProjectPackage good = package("good");
  loadAndWait(projectOf(1), good);
  EXPECT_FALSE(controller->loadError());
  EXPECT_TRUE(controller->loader());

  // A missing file of the same package keeps the loader; one of another package drops it.
  std::filesystem::remove(good.assetURL("recording.mov"));
  loadAndWait(projectOf(1), good);
  EXPECT_TRUE(controller->loadError());
  EXPECT_TRUE(controller->loader());
  loadAndWait(projectOf(1), missing);
  EXPECT_FALSE(controller->loader());
}

TEST_F(PreviewControllerTest, ATimelineWithoutClipsLoadsNothing) {
  DemoProject empty = projectOf(1);
  empty.timeline.clips.clear();
  loadAndWait(empty, package("empty", false));
  EXPECT_EQ(controller->revision(), 0);
  EXPECT_FALSE(controller->loadError());
  EXPECT_TRUE(controller->canvasComposer());
}

TEST_F(PreviewControllerTest, ASupersededLoadInstallsNothing) {
  const ProjectPackage good = package("good");
  const ProjectPackage missing = package("missing", false);
  bool first = false, second = false;
  // The first (good) load is overtaken by one that finds its file missing: the older loader
  // must not be installed after the newer load's error.
  controller->load(projectOf(1), good, [&] { first = true; });
  controller->load(projectOf(1), missing, [&] { second = true; });
  ASSERT_TRUE(main.runUntil([&] { return first && second; }, std::chrono::seconds(60)));
  EXPECT_FALSE(controller->loader());
  EXPECT_TRUE(controller->loadError());
}

TEST_F(PreviewControllerTest, UpdatesReloadOnlyWhenTheRecordingChanges) {
  const ProjectPackage good = package("good");
  DemoProject p = projectOf(1);
  loadAndWait(p, good);
  const auto loader = controller->loader();
  ASSERT_TRUE(loader);

  // Moving a zoom: no reload, no new mix, one revision. The revision is read as the update
  // returns: the playhead's first picture, decoded on the loader's thread, makes one of its own,
  // which a busy machine delivers after the load's end.
  const int builds = mixBuilds;
  const std::int64_t r = controller->revision();
  p.name = "Edited";
  controller->update(p);
  EXPECT_EQ(controller->revision(), r + 1);
  main.runPending();
  EXPECT_EQ(controller->loader(), loader);
  EXPECT_EQ(mixBuilds, builds);

  // Turning on the cutout reopens the recording.
  p.camera.cutout = true;
  controller->update(p);
  ASSERT_TRUE(main.runUntil([&] { return controller->loader() != loader; }, std::chrono::seconds(60)));
  EXPECT_TRUE(controller->loader());
}

TEST_F(PreviewControllerTest, SoundStartsWithTheClockAndKeepsInStep) {
  DemoProject p = projectOf(10);
  p.audioTracks.push_back(AudioTrack{});
  loadAndWait(p, package("sound"));
  ASSERT_TRUE(main.runUntil([&] { return controller->hasAudioPlayer(); }, std::chrono::seconds(60)));

  controller->seek(1);
  controller->play();
  ASSERT_EQ(log->seeks, std::vector<double>{1});
  // The seek completes after the clock moved 0.1 s on: the player is moved to the playhead first.
  advance(0.1);
  log->completions.back()(true);
  ASSERT_EQ(log->seeks.size(), 2u);
  EXPECT_NEAR(log->seeks.back(), 1.1, 1e-9);
  EXPECT_EQ(log->plays, 1);

  // A lag within the limit is left alone.
  double lag = 0.1875;
  log->position = [&] { return controller->time() - lag; };
  advance(1.5);
  EXPECT_EQ(log->seeks.size(), 2u);
  // 0.3 s is corrected once, 0.05 s ahead of the playhead.
  lag = 0.3;
  advance(1.0 / 60);
  ASSERT_EQ(log->seeks.size(), 3u);
  EXPECT_NEAR(log->seeks.back(), controller->time() + 0.05, 1e-9);
  // While the correction's seek is under way nothing more is checked, and within the next
  // second after it another lag waits.
  advance(0.2);
  EXPECT_EQ(log->seeks.size(), 3u);
  log->completions.back()(true);
  advance(0.5);
  EXPECT_EQ(log->seeks.size(), 3u);
  advance(0.4);
  EXPECT_EQ(log->seeks.size(), 4u);
}

TEST_F(PreviewControllerTest, AStartWhoseSeekCompletesAfterAPausePlaysNothing) {
  DemoProject p = projectOf(10);
  p.audioTracks.push_back(AudioTrack{});
  loadAndWait(p, package("sound"));
  ASSERT_TRUE(main.runUntil([&] { return controller->hasAudioPlayer(); }, std::chrono::seconds(60)));
  controller->play();
  controller->pause();
  ASSERT_FALSE(log->completions.empty());
  log->completions.back()(true);
  EXPECT_EQ(log->plays, 0);

  // Nor after a newer preparation installed another player; that one is started by itself.
  controller->play();
  ASSERT_FALSE(log->completions.empty());
  auto stale = log->completions.back();
  controller->refreshAudio();
  advance(0.25);
  ASSERT_TRUE(main.runUntil([&] { return log->made == 2 && controller->hasAudioPlayer(); }, std::chrono::seconds(60)));
  const int plays = log->plays;
  stale(true);
  EXPECT_EQ(log->plays, plays);
  log->completions.back()(true);
  EXPECT_EQ(log->plays, plays + 1);
}

TEST_F(PreviewControllerTest, AudioRefreshesOnce250msAfterTheLastCall) {
  DemoProject p = projectOf(10);
  p.audioTracks.push_back(AudioTrack{});
  loadAndWait(p, package("sound"));
  ASSERT_TRUE(main.runUntil([&] { return controller->hasAudioPlayer(); }, std::chrono::seconds(60)));
  const int builds = mixBuilds;
  for (int i = 0; i < 3; ++i) {
    controller->refreshAudio();
    advance(0.1);
  }
  advance(0.14);
  EXPECT_EQ(mixBuilds, builds);
  advance(0.02);
  ASSERT_TRUE(main.runUntil([&] { return log->made == 2 && controller->hasAudioPlayer(); }, std::chrono::seconds(60)));
  EXPECT_EQ(mixBuilds, builds + 1);
}

TEST_F(PreviewControllerTest, ADocumentWithoutAudioTracksPlaysSilently) {
  loadAndWait(projectOf(10), package("quiet"));
  main.runPending();
  controller->play();
  advance(0.5);
  EXPECT_TRUE(controller->isPlaying());
  EXPECT_EQ(log->made, 0);
  EXPECT_EQ(mixBuilds, 0);
}

}  // namespace vx::preview_controller_tests
