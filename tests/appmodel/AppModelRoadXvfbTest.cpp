// The main road end to end on an X server of its own and the tests' sound server: five seconds recorded with the
// sine source as microphone, the built project polished, scanned for sensitive text by the real
// scanner, exported to an MP4 through the export job with the real exporter, and the file read
// back with ffprobe. Small sizes throughout: the GPU renderer runs on llvmpipe here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <span>

#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SensitiveScanJob.h"
#include "support/SoundServerLock.h"
#include "support/ToneMeasure.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// "15/1" as 15.
double probedFrameRate(const std::string& ratio) {
  const auto slash = ratio.find('/');
  if (slash == std::string::npos) return 0;
  const double den = std::stod(ratio.substr(slash + 1));
  return den == 0 ? 0 : std::stod(ratio.substr(0, slash)) / den;
}

TEST(AppModelRoadXvfbTest, RecordPolishScanAndExportAnMP4ThatFFprobeReads) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  testing::XvfbRecordingSession session("jobs-road");
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 30;
    s.maxDimension = 320;
    s.capturesMicrophone = true;
    s.microphoneDeviceID = "vsine";
    s.capturesCamera = false;
    s.mode = DemoMode::website;
  });
  ASSERT_TRUE(session.record(5s)) << m.messages().errorMessage.get().value_or("");
  ASSERT_TRUE(m.document().project.get() && m.document().package.get() && m.lastReport.get());
  EXPECT_GT(m.lastReport.get()->clicksDetected, 0) << "the built project was polished";
  const double duration = m.document().project->value().duration();
  EXPECT_GT(duration, 4.0);

  // The scan with the real scanner and the installation's key: one undoable edit with its record.
  const std::size_t stepsBefore = m.document().undoStack->size();
  m.sensitiveScan().scanForSensitiveInfo();
  ASSERT_TRUE(m.sensitiveScan().redactionTask.get());
  ASSERT_TRUE(session.finishScan(600s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  EXPECT_TRUE(m.document().project->value().redactionScan);
  EXPECT_EQ(m.document().undoStack->size(), stepsBefore + 1);

  // The export job with the real exporter, small and at 15 frames a second.
  ExportSettings exportSettings = m.document().project->value().export_;
  exportSettings.size = Size2{320, 180};
  exportSettings.fps = 15;
  exportSettings.container = ExportContainer::mp4;
  exportSettings.codec = VideoCodecChoice::h264;
  exportSettings.includesAudio = true;
  std::int64_t totalFrames = 0;
  int progressReports = 0;
  Subscription watch = m.exporting().exportProgress.subscribe([&](const std::optional<ExportProgress>& p) {
    if (!p) return;
    ++progressReports;
    totalFrames = std::max(totalFrames, p->totalFrames);
  });
  const fs::path movie = session.home.root() / "road.mp4";
  bool exported = false;
  m.exporting().export_(exportSettings, movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  EXPECT_EQ(m.exporting().exportedURL.get(), movie);
  EXPECT_GT(progressReports, 0);
  EXPECT_NE(m.document().project->value().export_, exportSettings) << "the project keeps its own settings";

  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed);
  const testing::ProbedStream* video = probed->video();
  const testing::ProbedStream* audio = probed->audio();
  ASSERT_TRUE(video);
  ASSERT_TRUE(audio) << "the microphone is in the export";
  EXPECT_EQ(video->codec, "h264");
  EXPECT_EQ(video->width, 320);
  EXPECT_EQ(video->height, 180);
  const std::string rate = testing::runCommand(
      "ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate "
      "-of default=noprint_wrappers=1:nokey=1 " +
      testing::quoted(movie));
  EXPECT_DOUBLE_EQ(probedFrameRate(rate), 15.0) << rate;
  EXPECT_EQ(video->packets, totalFrames);
  EXPECT_NEAR(static_cast<double>(video->packets), duration * 15, 2.0);
  EXPECT_NEAR(audio->duration, video->duration, 0.1) << "the audio lasts as long as the video";
}

// The part of `samples` (mono at `rate`) from `from` to `to` seconds, and its level.
std::span<const float> between(const std::vector<float>& samples, int rate, double from, double to) {
  const auto begin = std::min(samples.size(), static_cast<std::size_t>(std::max(from, 0.0) * rate));
  const auto end = std::min(samples.size(), static_cast<std::size_t>(std::max(to, 0.0) * rate));
  return std::span(samples).subspan(begin, end > begin ? end - begin : 0);
}
double levelBetween(const std::vector<float>& samples, int rate, double from, double to) {
  return testing::rms(between(samples, rate, from, to));
}

// The first time, in steps of 10 ms, from which 50 ms of `samples` are louder than `level`.
std::optional<double> onset(const std::vector<float>& samples, int rate, double level) {
  for (double t = 0; (t + 0.05) * rate < static_cast<double>(samples.size()); t += 0.01) {
    if (levelBetween(samples, rate, t, t + 0.05) > level) return t;
  }
  return std::nullopt;
}

// A tone played into the sound server's sink two seconds into the recording is recorded as system
// audio, built into a track of its own and mixed into the export at its time and at the system
// role's gain.
TEST(AppModelRoadXvfbTest, SystemAudioPlayedWhileRecordingIsInTheExportAtItsTimeAndGain) {
  VX_REQUIRE_TEST_DISPLAY();
  if (!std::getenv("VEXMARA_TEST_PULSE")) GTEST_SKIP() << "no test sound server (scripts/test starts one)";
  // Nothing else plays into the sink while the tone is recorded and measured.
  const testing::SoundServerLock soundServer;
  testing::XvfbRecordingSession session("system-audio-road");
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([](RecordSettings& s) {
    s.countdown = 0;
    s.fps = 15;
    s.maxDimension = 320;
    s.capturesMicrophone = false;
    s.capturesSystemAudio = true;
    s.capturesCamera = false;
    s.mode = DemoMode::website;
  });
  // Two seconds of silence, then a 1 kHz tone at half of full scale for a second and a half.
  constexpr double kToneStart = 2.0, kToneLength = 1.5;
  constexpr int kRate = 48000;
  const fs::path tone = session.home.root() / "tone.wav";
  ASSERT_TRUE(testing::ffmpeg(
      "-f lavfi -i "
      "\"sine=frequency=1000:sample_rate=48000:duration=1.5,volume=4,adelay=2000,apad=pad_dur=1\" "
      "-ac 2 -c:a pcm_s16le " +
      testing::quoted(tone)));
  const std::vector<float> played = testing::decodedMono(tone, kRate);
  const double playedLevel = levelBetween(played, kRate, kToneStart + 0.2, kToneStart + kToneLength - 0.2);
  ASSERT_GT(playedLevel, 0.3);

  // Played with a short latency, since an idle sink would hand its first sound over late.
  ASSERT_TRUE(session.record(6s, [&] {
    ASSERT_EQ(
        std::system(
            ("(paplay --latency-msec=20 -d vnull " + testing::quoted(tone) + " >/dev/null 2>&1 &)").c_str()),
        0);
  })) << m.messages().errorMessage.get().value_or("");
  ASSERT_TRUE(m.document().project.get());
  const DemoProject& project = m.document().project->value();
  const AudioTrack* system = project.audioTrack(AudioRole::system);
  ASSERT_TRUE(system) << "the recording's system audio has a track";
  EXPECT_DOUBLE_EQ(system->gain, 0.7);
  ASSERT_EQ(system->clips.size(), 1u);
  EXPECT_EQ(system->clips[0].asset, "recording.mov");

  // The recording's own movie as the reference: the tone where the engine recorded it, as loud as
  // it was played (its loudest stretch, since a player on a busy machine may skip).
  const std::vector<float> recorded =
      testing::decodedMono(m.document().package->value().assetURL("recording.mov"), kRate);
  const auto recordedStart = onset(recorded, kRate, playedLevel / 2);
  ASSERT_TRUE(recordedStart) << "the tone is in the recording";
  double loudest = 0;
  for (double t = *recordedStart; t < *recordedStart + kToneLength - 0.25; t += 0.05)
    loudest = std::max(loudest, levelBetween(recorded, kRate, t, t + 0.25));
  EXPECT_NEAR(loudest, playedLevel, playedLevel * 0.1) << "system audio is recorded as it was played";
  const std::optional<double> expected = project.timeline.timelineTime(*recordedStart);
  ASSERT_TRUE(expected) << "Auto Polish kept the moment of the tone";

  ExportSettings exportSettings = project.export_;
  exportSettings.size = Size2{320, 180};
  exportSettings.fps = 15;
  exportSettings.container = ExportContainer::mp4;
  exportSettings.codec = VideoCodecChoice::h264;
  exportSettings.includesAudio = true;
  const fs::path movie = session.home.root() / "system-audio.mp4";
  bool exported = false;
  m.exporting().export_(exportSettings, movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  // The export plays the same sound at the same moment, scaled by the role's gain.
  const std::vector<float> heard = testing::decodedMono(movie, kRate);
  ASSERT_FALSE(heard.empty()) << "the export has audio";
  const auto start = onset(heard, kRate, playedLevel * 0.7 / 2);
  ASSERT_TRUE(start) << "the tone is in the export";
  EXPECT_NEAR(*start, *expected, 0.03);
  EXPECT_LT(levelBetween(heard, kRate, 0, *start - 0.1), 0.01) << "silence before the tone";
  const auto source = between(recorded, kRate, *recordedStart + 0.1, *recordedStart + kToneLength - 0.2);
  const auto mixed = between(heard, kRate, *start + 0.1, *start + kToneLength - 0.2);
  EXPECT_NEAR(testing::rms(mixed) / testing::rms(source), 0.7, 0.03) << "the tone at the system role's gain";
  EXPECT_NEAR(testing::toneShare(mixed, 1000, kRate), testing::toneShare(source, 1000, kRate), 0.05);
  // The export's purest stretch is as pure as the recording's: a player starved of time on a busy
  // machine leaves gaps in what the sink played, and those are in the recording too.
  const auto purestStretch = [](const std::vector<float>& samples, double from) {
    double purest = 0;
    for (double t = from; t < from + kToneLength - 0.3; t += 0.05)
      purest = std::max(purest, testing::toneShare(between(samples, kRate, t, t + 0.3), 1000, kRate));
    return purest;
  };
  const double recordedPurest = purestStretch(recorded, *recordedStart);
  EXPECT_GT(purestStretch(heard, *start), std::min(0.95, recordedPurest - 0.03))
      << "the tone itself, not noise as loud (the recording's purest stretch: " << recordedPurest << ")";
}

}  // namespace
}  // namespace vx
