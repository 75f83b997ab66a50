#include "render/Audio/EnhancementCoordinator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/Util/AtomicFile.h"
#include "render/Audio/AudioMixer.h"
#include "render/Audio/EnhancedCopyName.h"
#include "support/AudioFixtures.h"
#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using Outcome = EnhancementCoordinator::Outcome;

TEST(EnhancementCoordinator, ConcurrentRequestsCauseOneRender) {
  const testing::ScratchFolder scratch("coordinator");
  const std::filesystem::path& folder = scratch.path();
  const fs::path copy = folder / "voice-copy.m4a";
  EnhancementCoordinator coordinator;
  std::atomic<int> renders{0};
  std::atomic<bool> release{false};
  auto render = [&]() -> Outcome {
    ++renders;
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(AtomicFile::write(copy, "made"));
    return {};
  };
  Outcome first, second;
  std::jthread a([&] { first = coordinator.ensure(copy, render); });
  while (renders.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::jthread b([&] { second = coordinator.ensure(copy, render); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // b is waiting, not rendering
  release = true;
  a.join();
  b.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(renders.load(), 1);
  // A copy on disk is reused without rendering.
  EXPECT_TRUE(coordinator.ensure(copy, render));
  EXPECT_EQ(renders.load(), 1);
}

TEST(EnhancementCoordinator, AFailedRenderReachesEveryWaiterAndIsTriedAgain) {
  const testing::ScratchFolder scratch("coordinator-fail");
  const std::filesystem::path& folder = scratch.path();
  const fs::path copy = folder / "copy.m4a";
  EnhancementCoordinator coordinator;
  std::atomic<int> renders{0};
  auto failing = [&]() -> Outcome {
    ++renders;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return std::unexpected(AudioEnhancer::EnhanceError(AudioEnhancer::EnhanceError::Kind::empty));
  };
  Outcome first, second;
  {
    std::jthread a([&] { first = coordinator.ensure(copy, failing); });
    std::jthread b([&] { second = coordinator.ensure(copy, failing); });
  }
  ASSERT_FALSE(first);
  ASSERT_FALSE(second);
  EXPECT_EQ(first.error().message(), "The audio track is empty.");
  EXPECT_LE(renders.load(), 2);
  const int before = renders.load();
  EXPECT_FALSE(coordinator.ensure(copy, failing));
  EXPECT_EQ(renders.load(), before + 1);
  // A waiter that is cancelled stops waiting; the render goes on.
  std::atomic<bool> release{false};
  const std::atomic<bool> cancelled{true};
  auto slow = [&]() -> Outcome {
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return {};
  };
  auto stopped = coordinator.ensure(folder / "slow.m4a", slow, &cancelled);
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error().kind(), AudioEnhancer::EnhanceError::Kind::cancelled);
  release = true;
  EXPECT_TRUE(coordinator.ensure(folder / "slow.m4a", slow));  // joins the render still running
}

AudioTrack switches(bool noise, double strength, bool clarity, bool normalize) {
  AudioTrack t(UUID::random(), AudioRole::microphone);
  t.noiseReduction = noise;
  t.noiseReductionStrength = strength;
  t.voiceClarity = clarity;
  t.normalize = normalize;
  return t;
}

TEST(EnhancedCopies, SettingsFromTheTracksSwitches) {
  struct Case {
    AudioTrack track;
    const char* token;
  };
  const std::vector<Case> cases = {
      {switches(false, 0.5, true, false), "v8_100_0_c_n_iso_-20_24_-1"},
      {switches(true, 1.7, false, false), "v8_100_100_-_-_iso_-20_24_-1"},
      {switches(true, -0.2, false, false), "v8_100_0_-_-_iso_-20_24_-1"},
      {switches(false, 0.5, false, true), "v8_0_0_-_n_iso_-20_24_-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioMixer::enhancerSettings(c.track).cacheToken(), c.token);
}

TEST(EnhancedCopies, NamesKeepTheExtensionAndFollowTheSourceFile) {
  const testing::ScratchFolder scratch("copy-names");
  const std::filesystem::path& folder = scratch.path();
  ASSERT_TRUE(AtomicFile::write(folder / "voice.caf", "caf"));
  ASSERT_TRUE(AtomicFile::write(folder / "voice.m4a", "caf"));
  const auto settings = AudioMixer::enhancerSettings(switches(true, 0.6, true, true));
  const std::string caf = EnhancedCopyName::of("voice.caf", *EnhancedCopyName::fingerprint(folder / "voice.caf"), settings);
  const std::string m4a = EnhancedCopyName::of("voice.m4a", *EnhancedCopyName::fingerprint(folder / "voice.m4a"), settings);
  EXPECT_TRUE(caf.starts_with("voice-caf-")) << caf;
  EXPECT_TRUE(caf.ends_with("-enhanced-v8_100_60_c_n_iso_-20_24_-1.m4a")) << caf;
  EXPECT_TRUE(m4a.starts_with("voice-m4a-")) << m4a;
  // A replaced recording gets a new name.
  const std::string before = *EnhancedCopyName::fingerprint(folder / "voice.caf");
  ASSERT_TRUE(AtomicFile::write(folder / "voice.caf", "a longer recording"));
  EXPECT_NE(*EnhancedCopyName::fingerprint(folder / "voice.caf"), before);
  EXPECT_FALSE(EnhancedCopyName::fingerprint(folder / "missing.caf"));
}

TEST(EnhancedCopies, ATrackPlaysFromItsCopyMadeOnce) {
  const testing::ScratchFolder scratch("copies");
  const std::filesystem::path& folder = scratch.path();
  ProjectPackage package{folder / "demo.recproj"};
  fs::create_directories(package.assetsURL());
  testing::writeWav(package.assetURL("voice.wav"), {testing::noise(96'000, 0.05f)}, 48'000);
  DemoProject project;
  AudioTrack voice = switches(true, 0.5, false, true);
  voice.clips = {AudioClip(UUID::random(), "voice.wav", 0, 0, 1, 1, 0, 0, 1), AudioClip(UUID::random(), "voice.wav", 1, 1, 1, 1, 0, 0, 1)};
  project.audioTracks = {voice, switches(false, 0.5, false, false)};
  EnhancementCoordinator coordinator;
  AudioMixer mixer(project, package);
  mixer.coordinator = &coordinator;
  EXPECT_TRUE(mixer.enhancedAssets(project.audioTracks[1]).empty());
  const auto copies = mixer.enhancedAssets(voice);
  ASSERT_EQ(copies.size(), 1u);
  const fs::path copy = package.assetURL(copies.at("voice.wav"));
  ASSERT_TRUE(fs::exists(copy));
  const auto made = fs::last_write_time(copy);
  auto r = mixer.build();
  ASSERT_TRUE(r);
  ASSERT_EQ(r->composition.tracks.size(), 2u);
  EXPECT_EQ(r->composition.tracks[0].segments.at(0).source, copy);
  EXPECT_EQ(fs::last_write_time(copy), made);
  // A muted track makes no copy.
  voice.isMuted = true;
  voice.normalize = false;
  voice.voiceClarity = true;
  project.audioTracks = {voice};
  AudioMixer muted(project, package);
  muted.coordinator = &coordinator;
  ASSERT_TRUE(muted.build());
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(package.assetsURL())) ++files;
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace vx
