// Picture and sound in step on the real road: a window that flashes between black and white while,
// at the same instants, a beep is played into the system-audio sink and into the microphone's sink;
// recorded by the real engine on an X server and a sound server of the test's own, built, exported
// to an MP4 by the real exporter and read back frame by frame and sample by sample. Each beep starts
// within 20 ms of the frame where its flash begins, the first included, whether the sinks were
// playing, idle or suspended when the recording began; and the microphone's track begins with the
// picture.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "FlashingRecording.h"
#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/ProjectExport.h"
#include "support/BeepTiming.h"
#include "support/ToneMeasure.h"

namespace vx::AppModelSyncRoadTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::kFlashes;

constexpr int kRate = testing::beeps::kRate;
constexpr double kAllowedSkew = 0.020;
constexpr int kExportFps = 60;

struct Flash {
  double before;  // the last frame still showing the earlier picture
  double at;      // the first frame showing the new one
};

// The frames of `movie` where the picture turns from dark to light or back.
std::vector<Flash> flashesIn(const fs::path& movie) {
  const std::string times = testing::runCommand(
      "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 " +
      testing::quoted(movie) + " 2>/dev/null");
  std::vector<double> pts;
  for (std::size_t at = 0; at < times.size();) {
    const std::size_t end = times.find('\n', at);
    const std::string line = times.substr(at, end - at);
    if (!line.empty()) pts.push_back(std::stod(line));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  constexpr int kPixels = 16 * 9;
  const std::string pictures =
      testing::runCommand("ffmpeg -v error -i " + testing::quoted(movie) +
                          " -vf scale=16:9,format=gray -fps_mode passthrough -f rawvideo - 2>/dev/null");
  std::vector<Flash> flashes;
  std::optional<bool> light;
  for (std::size_t f = 0; f < pts.size() && (f + 1) * kPixels <= pictures.size(); ++f) {
    double sum = 0;
    for (int p = 0; p < kPixels; ++p) sum += static_cast<unsigned char>(pictures[f * kPixels + p]);
    const double mean = sum / kPixels;
    // Between the two with a margin: frames that are neither (a fade) keep the state.
    const std::optional<bool> now = mean > 170  ? std::optional(true)
                                    : mean < 85 ? std::optional(false)
                                                : light;
    if (light && now && *now != *light && f > 0) flashes.push_back({pts[f - 1], pts[f]});
    light = now;
  }
  return flashes;
}

enum class Heard { systemAudio, microphone };

// Records, exports and checks each beep of each of `heard` against its flash.
void expectBeepsWithTheirFlashes(std::vector<Heard> heard, const testing::FlashingTake& take,
                                 testing::SinksAtStart sinks = testing::SinksAtStart::playing) {
  testing::FlashingRoadSound road("sync-road", take.defaultMicrophone, sinks);
  if (!road.pulse.ready()) GTEST_SKIP() << "no PulseAudio";
  testing::XvfbRecordingSession session("sync-road");
  AppModel& m = session.makeModel();
  std::vector<testing::FlashLateness> lateness;
  testing::recordFlashesWithBeeps(session, road, take, &lateness);
  if (::testing::Test::HasFatalFailure()) return;
  const DemoProject& project = m.document().project->value();
  // The microphone records from the picture's first frame: its track begins with the picture, so
  // that a word said at once is kept.
  const AudioTrack* microphoneTrack = project.audioTrack(AudioRole::microphone);
  ASSERT_FALSE(microphoneTrack->clips.empty());
  EXPECT_LE(microphoneTrack->clips.front().start, kAllowedSkew) << "the microphone's track begins late";

  ExportSettings settings = project.export_;
  settings.size = Size2{320, 180};
  settings.fps = kExportFps;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodecChoice::h264;
  settings.includesAudio = true;
  const fs::path movie = session.home.root() / "flashes.mp4";
  bool exported = false;
  m.exporting().export_(settings, movie, [&] { exported = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return exported; }, 1200s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  const std::vector<Flash> flashes = flashesIn(movie);
  ASSERT_EQ(flashes.size(), std::size_t{kFlashes}) << "each flash is in the export";
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed && probed->audio()) << "the export has sound";
  const std::vector<float> sound = testing::decodedMono(movie, kRate);
  for (const Heard track : heard) {
    SCOPED_TRACE(track == Heard::systemAudio ? "system audio" : "microphone");
    const double frequency =
        track == Heard::systemAudio ? testing::kSystemBeepHz : testing::kMicrophoneBeepHz;
    const std::vector<double> onsets = testing::beepOnsets(sound, probed->audio()->start, frequency);
    std::string found;
    for (const double onset : onsets) found += " " + std::to_string(onset);
    std::string shown;
    for (const Flash& flash : flashes) shown += " " + std::to_string(flash.at);
    ASSERT_EQ(onsets.size(), std::size_t{kFlashes})
        << "each beep is in the export: beeps at" << found << " s, flashes at" << shown << " s";
    for (int i = 0; i < kFlashes; ++i) {
      // The flash came after the frame before it and by the frame that shows it, where the beep
      // is, moved by as late as the flash was drawn after the beep's moment and back by as late as
      // the beep was heard after it.
      const double heardLate =
          track == Heard::systemAudio ? lateness[i].systemBeep : lateness[i].microphoneBeep;
      const double moment = onsets[i] - heardLate;
      EXPECT_GE(moment + lateness[i].most, flashes[i].before - kAllowedSkew)
          << "beep " << i << " at " << onsets[i] << " s, heard " << heardLate
          << " s after its moment, its flash at " << flashes[i].at << " s, drawn " << lateness[i].least << "-"
          << lateness[i].most << " s after the beep's moment";
      EXPECT_LE(moment + lateness[i].least, flashes[i].at + kAllowedSkew)
          << "beep " << i << " at " << onsets[i] << " s, heard " << heardLate
          << " s after its moment, its flash at " << flashes[i].at << " s, drawn " << lateness[i].least << "-"
          << lateness[i].most << " s after the beep's moment";
    }
  }
}

TEST(AppModelSyncRoadXvfbTest, EachSystemAudioBeepStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes({Heard::systemAudio}, {.defaultMicrophone = true});
}

// The first sound of a desktop is played into a sink that was idle or suspended: it renders ahead
// in large blocks, and what is played into it is heard only once it has played out the block it
// rendered before. Beeps at irregular times, the first soon after the recording begins.
class AppModelSyncRoadSinksXvfbTest : public ::testing::TestWithParam<testing::SinksAtStart> {};

TEST_P(AppModelSyncRoadSinksXvfbTest, EachBeepOfBothTracksStartsWithItsFlashTheFirstIncluded) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes(
      {Heard::systemAudio, Heard::microphone},
      {.firstFlash = std::chrono::milliseconds(300), .gaps = testing::irregularGaps()}, GetParam());
}

INSTANTIATE_TEST_SUITE_P(SinksAtStart, AppModelSyncRoadSinksXvfbTest,
                         ::testing::Values(testing::SinksAtStart::idle, testing::SinksAtStart::suspended,
                                           testing::SinksAtStart::playing),
                         [](const ::testing::TestParamInfo<testing::SinksAtStart>& info) {
                           return info.param == testing::SinksAtStart::idle        ? "idle"
                                  : info.param == testing::SinksAtStart::suspended ? "suspended"
                                                                                   : "playing";
                         });

// Voice processing's noise suppression takes a few milliseconds of each beep's start as it learns
// the tone (later beeps are heard 3-7 ms later than the first), well inside the skew allowed.
TEST(AppModelSyncRoadXvfbTest, EachBeepOfTheDefaultMicrophoneStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes({Heard::microphone}, {.defaultMicrophone = true});
}

TEST(AppModelSyncRoadXvfbTest, EachBeepOfANamedMicrophoneStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes({Heard::microphone}, {.defaultMicrophone = false});
}

}  // namespace
}  // namespace vx::AppModelSyncRoadTests
