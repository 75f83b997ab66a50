// Picture and sound in step on the real road: a window that flashes between black and white while,
// at the same instants, a beep is played into the system-audio sink and into the microphone's sink;
// recorded by the real engine on an X server and a sound server of the test's own, built, exported
// to an MP4 by the real exporter and read back frame by frame and sample by sample. Each beep starts
// within 20 ms of the frame where its flash begins.
#include <pulse/simple.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "XvfbRecordingSession.h"
#include "appmodel/ProjectExport.h"
#include "appmodel/RecordingRoad.h"
#include "support/PrivatePulseServer.h"
#include "support/ToneMeasure.h"

namespace vx::AppModelSyncRoadTests {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 48000;
constexpr double kSystemBeepHz = 1000, kMicrophoneBeepHz = 3000;
constexpr double kBeepSeconds = 0.15;
constexpr double kAllowedSkew = 0.020;
constexpr int kExportFps = 60;

// Plays silence into one sink without a break, and a beep of its own tone starting at each moment
// asked for: the stream's latency, asked as each block is written, tells when that block is heard,
// so the beep's first sample is heard at the moment itself (to within a block).
class BeepPlayer {
 public:
  BeepPlayer(const std::string& server, const std::string& sink, double frequency) : frequency_(frequency) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 1};
    // A short buffer: a sink whose readers ask for little renders in small blocks.
    const std::uint32_t tlength = kRate * sizeof(float) * 20 / 1000;
    const pa_buffer_attr attr{std::uint32_t(-1), tlength, std::uint32_t(-1), std::uint32_t(-1),
                              std::uint32_t(-1)};
    int error = 0;
    stream_ = pa_simple_new(server.c_str(), "sync test", PA_STREAM_PLAYBACK, sink.c_str(), "beeps", &spec,
                            nullptr, &attr, &error);
    if (stream_) player_ = std::jthread([this](const std::stop_token& stop) { play(stop); });
  }
  ~BeepPlayer() {
    player_ = {};
    if (stream_) pa_simple_free(stream_);
  }
  bool ready() const { return stream_ != nullptr; }
  // A beep heard from `at` on; the moments come in order, each well after the one before.
  void beepAt(Clock::time_point at) {
    std::lock_guard lock(lock_);
    moments_.push_back(at);
  }

 private:
  void play(const std::stop_token& stop) {
    constexpr int kBlock = kRate * 5 / 1000;
    std::vector<float> block(kBlock);
    // Samples of the beep still to play, counted from its first.
    std::optional<long> beepSample;
    const long beepLength = std::lround(kBeepSeconds * kRate);
    while (!stop.stop_requested()) {
      int error = 0;
      const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
      const Clock::time_point heardAt = Clock::now() + std::chrono::microseconds(latency);
      bool waiting = false;
      Clock::time_point next{};
      {
        std::lock_guard lock(lock_);
        waiting = !moments_.empty();
        if (waiting) next = moments_.front();
      }
      for (int i = 0; i < kBlock; ++i) {
        const Clock::time_point sampleAt = heardAt + std::chrono::microseconds(i * 1'000'000L / kRate);
        if (waiting && sampleAt >= next) {
          beepSample = 0;
          waiting = false;
          std::lock_guard lock(lock_);
          moments_.erase(moments_.begin());
        }
        float value = 0;
        if (beepSample && *beepSample < beepLength) {
          value =
              0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * frequency_ * *beepSample / kRate));
          ++*beepSample;
        }
        block[i] = value;
      }
      if (pa_simple_write(stream_, block.data(), block.size() * sizeof(float), &error) < 0) return;
    }
  }

  pa_simple* stream_ = nullptr;
  double frequency_;
  std::mutex lock_;
  std::vector<Clock::time_point> moments_;
  std::jthread player_;
};

// Where each beep of `frequency` starts in `samples` (the first at `start` seconds): where the tone
// rises out of silence, in windows of 4 ms. Not where it reaches its full level, since the voice
// processing of a microphone may bring a steady tone up slowly.
std::vector<double> beepOnsets(std::span<const float> samples, double start, double frequency) {
  constexpr int kWindow = kRate * 4 / 1000, kHop = kRate / 2000;
  std::vector<double> level;
  for (std::size_t from = 0; from + kWindow <= samples.size(); from += kHop) {
    const auto window = samples.subspan(from, kWindow);
    level.push_back(std::sqrt(testing::toneShare(window, frequency, kRate)) * testing::rms(window));
  }
  const double loudest = level.empty() ? 0 : *std::max_element(level.begin(), level.end());
  std::vector<double> onsets;
  if (loudest < 0.02) return onsets;
  const std::size_t beepWindows = std::size_t(kRate * kBeepSeconds) / kHop;
  for (std::size_t i = 0; i < level.size(); ++i) {
    if (level[i] < loudest / 10) continue;
    // Measured against this beep's own level, which the voice processing may have lowered.
    const auto beep = std::span(level).subspan(i, std::min(beepWindows, level.size() - i));
    const double own = *std::max_element(beep.begin(), beep.end());
    std::size_t first = i - std::min(i, std::size_t(kRate / 50) / kHop);
    while (level[first] < own / 5) ++first;
    // A window a fifth filled with the tone crossed the threshold: its start is where the tone began.
    onsets.push_back(start + (double(first * kHop) + kWindow * 0.8) / kRate);
    // Past this beep before looking for the next.
    i += std::size_t(kRate * (kBeepSeconds + 0.1)) / kHop;
  }
  return onsets;
}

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

// Records, exports and checks each beep of `heard` against its flash. `defaultMicrophone`: the
// microphone is the system's default input, recorded with voice processing; otherwise it is named
// and recorded plain.
void expectBeepsWithTheirFlashes(Heard heard, bool defaultMicrophone) {
  // A sound server of the test's own: system audio is "vnull"'s monitor, and the microphone a
  // source over the sink "vmic" that the test plays into.
  testing::PrivatePulseServer pulse("sync-road",
                                    "--load='module-null-sink sink_name=vmic' "
                                    "--load='module-remap-source source_name=vmicin master=vmic.monitor'",
                                    defaultMicrophone ? "vmicin" : "vsine");
  if (!pulse.ready()) GTEST_SKIP() << "no PulseAudio";
  const char* earlier = std::getenv("PULSE_SERVER");
  const std::optional<std::string> earlierServer =
      earlier ? std::optional<std::string>(earlier) : std::nullopt;
  ::setenv("PULSE_SERVER", pulse.server().c_str(), 1);
  struct RestoreServer {
    const std::optional<std::string>& value;
    ~RestoreServer() { value ? ::setenv("PULSE_SERVER", value->c_str(), 1) : ::unsetenv("PULSE_SERVER"); }
  } restore{earlierServer};

  BeepPlayer system(pulse.server(), "vnull", kSystemBeepHz);
  BeepPlayer microphone(pulse.server(), "vmic", kMicrophoneBeepHz);
  ASSERT_TRUE(system.ready() && microphone.ready());
  // Until both sinks have ended the block they rendered before anyone asked for less.
  std::this_thread::sleep_for(2500ms);

  testing::XvfbRecordingSession session("sync-road");
  AppModel& m = session.makeModel();
  m.recordingRoad().recordConfig.modify([&](RecordSettings& s) {
    if (!defaultMicrophone) s.microphoneDeviceID = "vmicin";
    s.countdown = 0;
    s.fps = 60;
    s.maxDimension = 480;
    s.capturesMicrophone = true;
    s.capturesSystemAudio = true;
    s.capturesCamera = false;
    s.mode = DemoMode::website;
  });
  const auto displays = session.desktop->displays();
  ASSERT_TRUE(displays && !displays->empty());
  const xcb_window_t window =
      session.x.createWindow({.netTitle = "Flashes", .x = 0, .y = 0, .width = 1920, .height = 1080});
  const auto paint = [&](std::uint32_t colour) {
    xcb_change_window_attributes(session.x.get(), window, XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(session.x.get(), 0, window, 0, 0, 0, 0);
    session.x.sync();
  };
  paint(0);
  m.recordingRoad().beginRecording(CaptureTarget::display(displays->front().id));
  ASSERT_TRUE(session.mainQueue.runUntil(
      [&] {
        return m.recordingRoad().captureState.get() == CaptureState::recording() || m.errorMessage.get();
      },
      60s));
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();

  // Five flashes, each with a beep on both sinks, from a second in, 0.6 s apart.
  constexpr int kFlashes = 5;
  const Clock::time_point first = Clock::now() + 1s;
  std::vector<Clock::time_point> moments;
  for (int i = 0; i < kFlashes; ++i) {
    moments.push_back(first + std::chrono::milliseconds(600 * i));
    system.beepAt(moments.back());
    microphone.beepAt(moments.back());
  }
  // How late each flash really reached the server after its beep's moment, between the paint's
  // start and the server's answer to it: a busy machine wakes this thread late now and then, and
  // the beep, already written ahead, keeps its moment.
  struct Lateness {
    double least, most;
  };
  std::vector<Lateness> lateness;
  for (int i = 0; i < kFlashes; ++i) {
    session.mainQueue.runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         moments[i] - Clock::now() - 20ms));
    std::this_thread::sleep_until(moments[i]);
    const Clock::time_point painting = Clock::now();
    paint(i % 2 == 0 ? 0x00ffffffu : 0u);
    const Clock::time_point painted = Clock::now();
    lateness.push_back({std::chrono::duration<double>(painting - moments[i]).count(),
                        std::chrono::duration<double>(painted - moments[i]).count()});
  }
  session.mainQueue.runUntil([] { return false; }, 800ms);
  bool stopped = false;
  m.recordingRoad().stopRecording([&] { stopped = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return stopped; }, 180s));
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();
  ASSERT_TRUE(m.project.get());
  const DemoProject& project = m.project->value();
  ASSERT_TRUE(project.audioTrack(AudioRole::system)) << "the system audio has a track";
  ASSERT_TRUE(project.audioTrack(AudioRole::microphone)) << "the microphone has a track";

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
  ASSERT_FALSE(m.errorMessage.get()) << *m.errorMessage.get();

  const std::vector<Flash> flashes = flashesIn(movie);
  ASSERT_EQ(flashes.size(), std::size_t{kFlashes}) << "each flash is in the export";
  const auto probed = testing::probeMovie(movie);
  ASSERT_TRUE(probed && probed->audio()) << "the export has sound";
  const std::vector<float> sound = testing::decodedMono(movie, kRate);
  {
    const double frequency = heard == Heard::systemAudio ? kSystemBeepHz : kMicrophoneBeepHz;
    const std::vector<double> onsets = beepOnsets(sound, probed->audio()->start, frequency);
    ASSERT_EQ(onsets.size(), std::size_t{kFlashes}) << "each beep is in the export";
    for (int i = 0; i < kFlashes; ++i) {
      // The flash came after the frame before it and by the frame that shows it, where the beep
      // is, moved by as late as the flash was drawn.
      EXPECT_GE(onsets[i] + lateness[i].most, flashes[i].before - kAllowedSkew)
          << "beep " << i << " at " << onsets[i] << " s, its flash at " << flashes[i].at << " s, drawn "
          << lateness[i].least << "-" << lateness[i].most << " s after the beep's moment";
      EXPECT_LE(onsets[i] + lateness[i].least, flashes[i].at + kAllowedSkew)
          << "beep " << i << " at " << onsets[i] << " s, its flash at " << flashes[i].at << " s, drawn "
          << lateness[i].least << "-" << lateness[i].most << " s after the beep's moment";
    }
  }
}

TEST(AppModelSyncRoadXvfbTest, EachSystemAudioBeepStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes(Heard::systemAudio, true);
}

// Voice processing's noise suppression takes a few milliseconds of each beep's start as it learns
// the tone (later beeps are heard 3-7 ms later than the first), well inside the skew allowed.
TEST(AppModelSyncRoadXvfbTest, EachBeepOfTheDefaultMicrophoneStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes(Heard::microphone, true);
}

TEST(AppModelSyncRoadXvfbTest, EachBeepOfANamedMicrophoneStartsWithItsFlashInTheExport) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  expectBeepsWithTheirFlashes(Heard::microphone, false);
}

}  // namespace
}  // namespace vx::AppModelSyncRoadTests
