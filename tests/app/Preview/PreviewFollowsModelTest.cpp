// The preview as the editor wires it, over a real application model: an edit that changes what the
// mixer reads (a clip muted while playing, a speed, a deletion, an undo) brings a new mix within the
// sound's refresh delay, whoever made the edit; an edit the mixer does not read rebuilds nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include "app/Preview/PreviewController.h"
#include "app/Timeline/TimelineActions.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectFiles.h"
#include "core/Project/ClipMuting.h"
#include "platform/audio/SeekableAudioPlayer.h"
#include "support/ManualPreviewTimers.h"
#include "tests/support/AppModelFixture.h"

namespace vx::preview_follows_model_tests {

// Players made and started, and the documents each mix was built from.
struct Mixes {
  std::vector<DemoProject> built;
  std::vector<std::filesystem::path> from;
  int players = 0;
  int plays = 0;
};

class CountingPlayer final : public SeekableAudioPlayer {
 public:
  explicit CountingPlayer(std::shared_ptr<Mixes> mixes) : mixes_(std::move(mixes)) {}
  void seek(double, std::function<void(bool)> completion) override {
    if (completion) completion(true);
  }
  void play() override { ++mixes_->plays; }
  void pause() override {}
  double currentTime() const override { return NAN; }
  bool isReady() const override { return true; }

 private:
  std::shared_ptr<Mixes> mixes_;
};

class PreviewFollowsModelTest : public testing::AppModelFixture {
 protected:
  ManualPreviewTimers timers{clock};
  std::shared_ptr<Mixes> mixes = std::make_shared<Mixes>();
  std::unique_ptr<PreviewController> preview;

  ~PreviewFollowsModelTest() override {
    preview.reset();
    main.runPending();
  }

  static DemoProject withSound() {
    DemoProject p = smallProject("Sound");
    p.timeline.split(4);
    p.assetDurations["microphone.m4a"] = 10;
    p.audioTracks = {AudioTrack(UUID::random(), AudioRole::microphone,
                                {AudioClip(UUID::random(), "microphone.m4a", 0, 0, 10, 1, 0, 0, 1)})};
    return p;
  }

  // Opens `project` in the model and in a preview that follows it, as the editor does, and plays.
  void openAndPlay(const DemoProject& project, const std::filesystem::path& folder = {}) {
    makeModel();
    const std::filesystem::path url = (folder.empty() ? root / "Projects" : folder) / "Sound.recproj";
    const ProjectPackage package{url};
    ASSERT_TRUE(package.createDirectories());
    ASSERT_TRUE(package.save(project));
    // A recording that cannot be opened: no pictures, the sound all the same.
    std::ofstream(package.assetURL("recording.mov")) << "not a movie";
    open(url);
    ASSERT_TRUE(model->document().project->has_value());
    PreviewController::Services services;
    services.clock = &clock;
    services.timers = &timers;
    services.mainQueue = &main;
    services.makesRenderer = false;
    services.buildMix = [mixes = mixes](const DemoProject& document, const ProjectPackage& package) {
      mixes->built.push_back(document);
      mixes->from.push_back(package.url);
      AudioMixer::Result result;
      result.hasAudio = true;
      result.audioMix = AudioMix{};
      return std::expected<AudioMixer::Result, AudioMixError>(std::move(result));
    };
    services.makePlayer = [mixes = mixes](AudioMixer::Result) -> std::unique_ptr<SeekableAudioPlayer> {
      ++mixes->players;
      return std::make_unique<CountingPlayer>(mixes);
    };
    preview = std::make_unique<PreviewController>(std::move(services));
    preview->follow(*model);
    bool loaded = false;
    preview->load(**model->document().project, *model->document().package.get(), [&] { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded && preview->hasAudioPlayer(); }));
    preview->play();
    ASSERT_TRUE(preview->isPlaying());
  }

  // Moves the clock on and runs the timers and the main queue.
  void wait(double seconds) {
    clock.advanceSeconds(seconds);
    timers.fireDue();
    main.runPending();
  }

  // True once a mix newer than the `before`th has been built and its player installed and started.
  bool newMixPlays(std::size_t before) {
    return runUntil([&] {
      timers.fireDue();
      return mixes->built.size() > before && mixes->players > static_cast<int>(before) &&
             preview->hasAudioPlayer();
    });
  }
};

TEST_F(PreviewFollowsModelTest, AClipMutedWhilePlayingIsHeardMutedWithinTheRefreshDelay) {
  ASSERT_NO_FATAL_FAILURE(openAndPlay(withSound()));
  const std::size_t before = mixes->built.size();
  const UUID clip = (*model->document().project)->timeline.clips[1].id;
  TimelineActions::perform(*model, TimelineAction{TimelineActionKinds::MuteClip{clip, true}},
                           preview->time());
  wait(PreviewController::kAudioRefreshDelay);
  ASSERT_TRUE(newMixPlays(before));
  EXPECT_TRUE(mixes->built.back().timeline.clips[1].isMuted);
  EXPECT_TRUE(preview->isPlaying());
}

TEST_F(PreviewFollowsModelTest, EveryEditTheMixerReadsRebuildsTheSoundAndOthersDoNot) {
  ASSERT_NO_FATAL_FAILURE(openAndPlay(withSound()));
  struct Case {
    const char* edit;
    std::function<void()> make;
    bool rebuilds;
  };
  const UUID first = (*model->document().project)->timeline.clips[0].id;
  const Case cases[] = {
      {"rename", [&] { rename("Other"); }, false},
      {"clip speed",
       [&] {
         TimelineActions::perform(*model, TimelineAction{TimelineActionKinds::SetClipSpeed{first, 2}}, 0);
       },
       true},
      {"undo", [&] { model->document().undo(); }, true},
      {"redo", [&] { model->document().redo(); }, true},
      {"microphone gain",
       [&] { model->document().edit("Gain", [](DemoProject& p) { p.audioTracks[0].gain = 0.5; }); }, true},
      {"click sound",
       [&] { model->document().edit("Clicks", [](DemoProject& p) { p.cursor.clickSound = true; }); }, true},
      {"zoom", [&] { model->addZoom(ZoomKind::manual, 1); }, false},
  };
  for (const Case& c : cases) {
    const std::size_t before = mixes->built.size();
    c.make();
    wait(PreviewController::kAudioRefreshDelay);
    if (c.rebuilds) {
      EXPECT_TRUE(newMixPlays(before)) << c.edit;
    } else {
      main.runPending();
      EXPECT_EQ(mixes->built.size(), before) << c.edit;
    }
  }
}

// Keeping a new recording and renaming the project move its package while the editor stays open:
// the sound and any reload after it read from the new place, not from the folder that is gone.
TEST_F(PreviewFollowsModelTest, AfterThePackageMovesTheSoundAndAReloadReadFromItsNewPlace) {
  ASSERT_NO_FATAL_FAILURE(openAndPlay(withSound(), staging()));
  ASSERT_TRUE(*model->document().isUnsaved);
  const std::filesystem::path unsaved = model->document().package.get()->url;
  std::optional<bool> kept;
  model->projectFiles().keepProject([&](bool k) { kept = k; });
  ASSERT_TRUE(pump([&] { return kept.has_value(); }));
  ASSERT_TRUE(*kept);
  const std::filesystem::path before = model->document().package.get()->url;
  ASSERT_NE(before, unsaved);

  std::size_t mixed = mixes->built.size();
  model->document().edit("Gain", [](DemoProject& p) { p.audioTracks[0].gain = 0.5; });
  wait(PreviewController::kAudioRefreshDelay);
  ASSERT_TRUE(newMixPlays(mixed));
  EXPECT_EQ(mixes->from.back(), before);

  bool renamed = false;
  model->projectFiles().rename("Moved", [&] { renamed = true; });
  ASSERT_TRUE(pump([&] { return renamed; }));
  const std::filesystem::path moved = model->document().package.get()->url;
  ASSERT_NE(moved, before);
  ASSERT_FALSE(std::filesystem::exists(before));

  mixed = mixes->built.size();
  model->document().edit("Gain", [](DemoProject& p) { p.audioTracks[0].gain = 0.25; });
  wait(PreviewController::kAudioRefreshDelay);
  ASSERT_TRUE(newMixPlays(mixed));
  EXPECT_EQ(mixes->from.back(), moved);

  // The recording cannot be decoded, but it is there: a reload from the old place would call it
  // missing and leave the sound unbuilt; from the new one it fails as before and the sound follows.
  const std::optional<std::string> unreadable = preview->loadError();
  ASSERT_TRUE(unreadable.has_value());
  const std::size_t reloaded = mixes->built.size();
  model->document().edit("Cutout", [](DemoProject& p) { p.camera.cutout = !p.camera.cutout; });
  ASSERT_TRUE(pump([&] { return mixes->built.size() > reloaded; }));
  EXPECT_EQ(preview->loadError(), unreadable);
  EXPECT_EQ(mixes->from.back(), moved);
}

TEST_F(PreviewFollowsModelTest, TheModelsPlayheadIsThePreviewsOwn) {
  ASSERT_NO_FATAL_FAILURE(openAndPlay(withSound()));
  wait(0.5);
  EXPECT_DOUBLE_EQ(*model->document().playhead, preview->time());
  EXPECT_GT(*model->document().playhead, 0.4);
  preview->pause();
  preview->seek(3);
  EXPECT_EQ(*model->document().playhead, 3);
}

}  // namespace vx::preview_follows_model_tests

namespace vx::preview_follows_model_tests {

// A new pointer path alone (a smoothing step) is composed on the compose queue while the composers
// before still draw; the composers then follow the document: after the edit, after its undo, and
// after an edit made while the path was still being composed (whose composers the late ones must
// not replace).
TEST_F(PreviewFollowsModelTest, APointerPathAloneIsComposedAwayAndTheComposersCatchUpWithEveryEdit) {
  DemoProject p = withSound();
  p.metadata.cursorSamples = std::vector<CursorSample>{{0, {0.2, 0.2}}, {4, {0.7, 0.6}}, {9, {0.3, 0.8}}};
  openAndPlay(p);
  const auto composedIsShown = [&] {
    return preview->canvasComposer() && preview->canvasComposer()->project() == **model->document().project;
  };
  ASSERT_TRUE(composedIsShown());
  const auto newPath = [](DemoProject& d) {
    d.cursor.smoothing = 0.3;
    d.metadata.cursorSamples = std::vector<CursorSample>{{0, {0.25, 0.2}}, {4, {0.65, 0.6}}, {9, {0.3, 0.75}}};
  };

  model->document().edit("Cursor Smoothing", newPath);
  EXPECT_EQ(preview->project(), *model->document().project)
      << "the preview's document is the new one at once";
  EXPECT_TRUE(runUntil(composedIsShown)) << "after the edit";

  model->document().undo();
  EXPECT_TRUE(runUntil(composedIsShown)) << "after its undo";

  model->document().redo();
  model->document().edit("Padding", [](DemoProject& d) { d.screen.padding = 0.12; });
  ASSERT_TRUE(composedIsShown()) << "an edit of more than the path is composed at once";
  // The padding's composers were built on the compose queue after the path's: those are done and
  // their install waits on the main queue.
  main.runPending();
  EXPECT_TRUE(composedIsShown()) << "the path's late composers are not installed over the newer ones";
  EXPECT_EQ(preview->canvasComposer()->project().screen.padding, 0.12);
}

}  // namespace vx::preview_follows_model_tests
