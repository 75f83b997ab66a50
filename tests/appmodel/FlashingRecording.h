#pragma once
// A real recording of picture and sound in step: on a sound server of the test's own, whose system
// audio is "vnull"'s monitor and whose microphone is a source over the sink "vmic", a window fills
// the X server's display and flashes between black and white while, at the same instants, a beep
// is played into each sink (1 kHz into the system audio, 3 kHz into the microphone). Recorded by the
// real engine and built into the model's project.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "XvfbRecordingSession.h"
#include "appmodel/Messages.h"
#include "appmodel/OpenDocument.h"
#include "appmodel/RecordingRoad.h"
#include "support/BeepTiming.h"
#include "support/PrivatePulseServer.h"

namespace vx::testing {

constexpr double kSystemBeepHz = 1000, kMicrophoneBeepHz = 3000;
constexpr int kFlashes = 5;

// What the sinks do when the recording begins.
enum class SinksAtStart { playing, idle, suspended };

// The test's own sound server, the process's PULSE_SERVER while it lives. `defaultMicrophone`: the
// microphone's source is the system's default input.
class FlashingRoadSound {
 public:
  explicit FlashingRoadSound(const std::string& name, bool defaultMicrophone,
                             SinksAtStart sinks = SinksAtStart::playing)
      : sinks(sinks),
        pulse(name,
              std::string("--load='module-null-sink sink_name=vmic' "
                          "--load='module-remap-source source_name=vmicin master=vmic.monitor'") +
                  (sinks == SinksAtStart::suspended ? " --load='module-suspend-on-idle timeout=1'" : ""),
              defaultMicrophone ? "vmicin" : "vsine") {
    if (!pulse.ready()) return;
    if (const char* earlier = std::getenv("PULSE_SERVER")) earlier_ = earlier;
    ::setenv("PULSE_SERVER", pulse.server().c_str(), 1);
  }
  ~FlashingRoadSound() {
    if (!pulse.ready()) return;
    earlier_ ? ::setenv("PULSE_SERVER", earlier_->c_str(), 1) : ::unsetenv("PULSE_SERVER");
  }
  FlashingRoadSound(const FlashingRoadSound&) = delete;
  FlashingRoadSound& operator=(const FlashingRoadSound&) = delete;

  SinksAtStart sinks;
  PrivatePulseServer pulse;

 private:
  std::optional<std::string> earlier_;
};

// How late a flash really reached the X server after its beeps' moment, in seconds: from the
// paint's start to the server's answer to it. A busy machine wakes the painting thread late now and
// then, and the beep, already written ahead, keeps its moment. And how late each beep was really
// heard after that moment, as its player measured it.
struct FlashLateness {
  double least = 0, most = 0;
  double systemBeep = 0, microphoneBeep = 0;
};

// How a take is recorded: the microphone (the system's default input, recorded with voice
// processing, or named and recorded plain), when the first flash comes after the recording begins,
// and the gaps between the flashes after it.
struct FlashingTake {
  bool defaultMicrophone = false;
  std::chrono::milliseconds firstFlash{1000};
  std::vector<std::chrono::milliseconds> gaps = std::vector(4, std::chrono::milliseconds(600));
  // Runs once the engine records, and as each flash's beeps have been heard, with how late.
  std::function<void()> onRecording = {};
  std::function<void(int flash, const FlashLateness&)> onHeard = {};
  // Whether the take is stopped and built once its flashes are heard.
  bool stops = true;
};

// Irregular gaps, so that no steady lag passes for being in step.
inline std::vector<std::chrono::milliseconds> irregularGaps() {
  using std::chrono::milliseconds;
  return {milliseconds(1300), milliseconds(450), milliseconds(900), milliseconds(650)};
}

// Records kFlashes flashes, each with a beep on both sinks of the sound server at `server` (of this
// process or another), and stops; the model then holds the project built. Sinks that were not
// playing (`sinks`) are first played into by the first beep's players; while such a sink still
// plays out the block it rendered before, it plays that beep late, and the next flash waits until
// the beep before it has been heard. Fails the test (fatally) where a step does not happen.
// `lateness`, where given, gets how late each flash was drawn and each beep heard.
inline void recordFlashesWithBeeps(XvfbRecordingSession& session, const std::string& server,
                                   SinksAtStart sinks, const FlashingTake& take,
                                   std::vector<FlashLateness>* lateness = nullptr) {
  using namespace std::chrono_literals;
  using Clock = beeps::Clock;
  std::optional<BeepPlayer> system, microphone;
  const auto play = [&] {
    system.emplace(server, "vnull", kSystemBeepHz);
    microphone.emplace(server, "vmic", kMicrophoneBeepHz);
    ASSERT_TRUE(system->ready() && microphone->ready());
  };
  if (sinks == SinksAtStart::playing) {
    play();
    if (::testing::Test::HasFatalFailure()) return;
    // Until both sinks have ended the block they rendered before anyone asked for less.
    std::this_thread::sleep_for(2500ms);
  }

  AppModel& m = *session.model;
  m.recordingRoad().recordConfig.modify([&](RecordSettings& s) {
    if (!take.defaultMicrophone) s.microphoneDeviceID = "vmicin";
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
        return m.recordingRoad().captureState.get() == CaptureState::recording() ||
               m.messages().errorMessage.get();
      },
      60s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  if (take.onRecording) take.onRecording();

  std::vector<Clock::time_point> moments;
  std::vector<FlashLateness> late;
  const auto beepsHeard = [&](std::size_t count) {
    return system->heard().size() >= count && microphone->heard().size() >= count;
  };
  // Once flash i's beeps are placed: when each is heard, against its moment.
  const auto heard = [&](std::size_t i) {
    late[i].systemBeep = std::chrono::duration<double>(system->heard()[i] - moments[i]).count();
    late[i].microphoneBeep = std::chrono::duration<double>(microphone->heard()[i] - moments[i]).count();
    if (take.onHeard) take.onHeard(static_cast<int>(i), late[i]);
  };
  for (std::size_t i = 0; i < std::size_t{kFlashes}; ++i) {
    Clock::time_point moment = Clock::now() + take.firstFlash;
    if (i > 0) {
      ASSERT_TRUE(session.mainQueue.runUntil([&] { return beepsHeard(i); }, 20s))
          << "beep " << i - 1 << " was not played";
      heard(i - 1);
      moment = std::max(moments.back() + take.gaps[(i - 1) % take.gaps.size()],
                        std::max(system->heard().back(), microphone->heard().back()) + 300ms);
    }
    moments.push_back(moment);
    if (!system) {
      // The first sound these sinks play, a moment before the first flash.
      session.mainQueue.runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                           moment - Clock::now() - 60ms));
      play();
      if (::testing::Test::HasFatalFailure()) return;
    }
    system->beepAt(moment);
    microphone->beepAt(moment);
    session.mainQueue.runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         moment - Clock::now() - 20ms));
    std::this_thread::sleep_until(moment);
    const Clock::time_point painting = Clock::now();
    paint(i % 2 == 0 ? 0x00ffffffu : 0u);
    const Clock::time_point painted = Clock::now();
    late.push_back({std::chrono::duration<double>(painting - moment).count(),
                    std::chrono::duration<double>(painted - moment).count()});
  }
  ASSERT_TRUE(session.mainQueue.runUntil(
      [&] {
        return beepsHeard(moments.size()) &&
               Clock::now() > std::max(system->heard().back(), microphone->heard().back()) + 800ms;
      },
      20s))
      << "the last beep was not played";
  heard(moments.size() - 1);
  if (lateness) *lateness = late;
  if (!take.stops) return;
  bool stopped = false;
  m.recordingRoad().stopRecording([&] { stopped = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return stopped; }, 180s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project.get());
  const DemoProject& project = m.document().project->value();
  ASSERT_TRUE(project.audioTrack(AudioRole::system)) << "the system audio has a track";
  ASSERT_TRUE(project.audioTrack(AudioRole::microphone)) << "the microphone has a track";
}

// The same on the test's own sound server.
inline void recordFlashesWithBeeps(XvfbRecordingSession& session, const FlashingRoadSound& sound,
                                   const FlashingTake& take, std::vector<FlashLateness>* lateness = nullptr) {
  if (sound.sinks == SinksAtStart::suspended) {
    ASSERT_TRUE(sound.pulse.waitForSink("vnull", "SUSPENDED") &&
                sound.pulse.waitForSink("vmic", "SUSPENDED"));
  }
  recordFlashesWithBeeps(session, sound.pulse.server(), sound.sinks, take, lateness);
}

// The same with the flashes 0.6 s apart from `firstFlash` on.
inline void recordFlashesWithBeeps(XvfbRecordingSession& session, const FlashingRoadSound& sound,
                                   bool defaultMicrophone,
                                   std::chrono::milliseconds firstFlash = std::chrono::seconds(1),
                                   std::vector<FlashLateness>* lateness = nullptr) {
  recordFlashesWithBeeps(session, sound,
                         FlashingTake{.defaultMicrophone = defaultMicrophone, .firstFlash = firstFlash},
                         lateness);
}

// The frames of a movie where the picture turns from dark to light or back.
struct Flash {
  double before;  // the last frame still showing the earlier picture
  double at;      // the first frame showing the new one
};

inline std::vector<Flash> flashesIn(const std::filesystem::path& movie) {
  const std::string times = runCommand(
      "ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time -of csv=p=0 " +
      quoted(movie) + " 2>/dev/null");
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
      runCommand("ffmpeg -v error -i " + quoted(movie) +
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

}  // namespace vx::testing
