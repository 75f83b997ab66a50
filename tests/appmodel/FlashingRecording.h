#pragma once
// A real recording of picture and sound in step: on a sound server of the test's own, whose system
// audio is "vnull"'s monitor and whose microphone is a source over the sink "vmic", a window fills
// the X server's display and flashes between black and white while, at the same instants, a beep
// is played into each sink (1 kHz into the system audio, 3 kHz into the microphone). Recorded by the
// real engine and built into the model's project.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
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

// The test's own sound server, the process's PULSE_SERVER while it lives. `defaultMicrophone`: the
// microphone's source is the system's default input.
class FlashingRoadSound {
 public:
  explicit FlashingRoadSound(const std::string& name, bool defaultMicrophone)
      : pulse(name,
              "--load='module-null-sink sink_name=vmic' "
              "--load='module-remap-source source_name=vmicin master=vmic.monitor'",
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

// Records kFlashes flashes, each with a beep on both sinks, from `firstFlash` into the recording,
// 0.6 s apart, and stops; the model then holds the project built. `defaultMicrophone`: the microphone is
// the system's default input, recorded with voice processing; otherwise it is named and recorded
// plain. Fails the test (fatally) where a step does not happen. `lateness`, where given, gets how
// late each flash was drawn.
inline void recordFlashesWithBeeps(XvfbRecordingSession& session, const FlashingRoadSound& sound,
                                   bool defaultMicrophone,
                                   std::chrono::milliseconds firstFlash = std::chrono::seconds(1),
                                   std::vector<FlashLateness>* lateness = nullptr) {
  using namespace std::chrono_literals;
  using Clock = beeps::Clock;
  BeepPlayer system(sound.pulse.server(), "vnull", kSystemBeepHz);
  BeepPlayer microphone(sound.pulse.server(), "vmic", kMicrophoneBeepHz);
  ASSERT_TRUE(system.ready() && microphone.ready());
  // Until both sinks have ended the block they rendered before anyone asked for less.
  std::this_thread::sleep_for(2500ms);

  AppModel& m = *session.model;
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
        return m.recordingRoad().captureState.get() == CaptureState::recording() ||
               m.messages().errorMessage.get();
      },
      60s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();

  const Clock::time_point first = Clock::now() + firstFlash;
  std::vector<Clock::time_point> moments;
  for (int i = 0; i < kFlashes; ++i) {
    moments.push_back(first + std::chrono::milliseconds(600 * i));
    system.beepAt(moments.back());
    microphone.beepAt(moments.back());
  }
  for (int i = 0; i < kFlashes; ++i) {
    session.mainQueue.runUntil([] { return false; }, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         moments[i] - Clock::now() - 20ms));
    std::this_thread::sleep_until(moments[i]);
    const Clock::time_point painting = Clock::now();
    paint(i % 2 == 0 ? 0x00ffffffu : 0u);
    const Clock::time_point painted = Clock::now();
    if (lateness) {
      lateness->push_back({std::chrono::duration<double>(painting - moments[i]).count(),
                           std::chrono::duration<double>(painted - moments[i]).count()});
    }
  }
  session.mainQueue.runUntil([] { return false; }, 800ms);
  if (lateness) {
    const std::vector<Clock::time_point> systemHeard = system.heard(), microphoneHeard = microphone.heard();
    ASSERT_EQ(systemHeard.size(), moments.size());
    ASSERT_EQ(microphoneHeard.size(), moments.size());
    for (int i = 0; i < kFlashes; ++i) {
      (*lateness)[i].systemBeep = std::chrono::duration<double>(systemHeard[i] - moments[i]).count();
      (*lateness)[i].microphoneBeep = std::chrono::duration<double>(microphoneHeard[i] - moments[i]).count();
    }
  }
  bool stopped = false;
  m.recordingRoad().stopRecording([&] { stopped = true; });
  ASSERT_TRUE(session.mainQueue.runUntil([&] { return stopped; }, 180s));
  ASSERT_FALSE(m.messages().errorMessage.get()) << *m.messages().errorMessage.get();
  ASSERT_TRUE(m.document().project.get());
  const DemoProject& project = m.document().project->value();
  ASSERT_TRUE(project.audioTrack(AudioRole::system)) << "the system audio has a track";
  ASSERT_TRUE(project.audioTrack(AudioRole::microphone)) << "the microphone has a track";
}

}  // namespace vx::testing
