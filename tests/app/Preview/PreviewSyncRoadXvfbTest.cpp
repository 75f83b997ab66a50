// Picture and sound in step in the editor's playback: a real recording of a window flashing with
// beeps into the system audio and the microphone, played in the application's own preview (its
// controller, its view on a 60 Hz refresh, its PulseAudio player) while the sink it plays into is
// recorded from its monitor. Times are the machine's monotonic clock: a picture's when the view
// starts to paint it, a beep's where its tone rises in what the monitor heard (each chunk's capture
// time, the server's latency taken off). Each beep is heard within 20 ms of its time on the playback
// clock by which the frames are due, and not later than the painting of its flash's frame. Each
// picture goes on screen within the preview's late limit of its time: one the machine could not
// draw in time is dropped, and what is held is that no picture shown was late.

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Model/QtMainQueue.h"
#include "app/Preview/ApplicationPreview.h"
#include "app/Preview/GLPreviewView.h"
#include "app/Preview/PreviewController.h"
#include "appmodel/FlashingRecording.h"
#include "appmodel/OpenDocument.h"
#include "core/Project/PresentationTime.h"
#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/Clock.h"
#include "render/Audio/AudioMixReader.h"
#include "render/Audio/AudioMixer.h"
#include "support/BeepTiming.h"

namespace vx::PreviewSyncRoadTests {
namespace {

using namespace std::chrono_literals;
using testing::kFlashes;

constexpr int kRate = testing::beeps::kRate;
constexpr double kAllowedSkew = 0.020;
// The tone of the beep that checks the measuring itself: neither recorded tone.
constexpr double kProbeHz = 2000;
// How far the measuring may be off a beep placed on the sink's own clock.
constexpr double kMeasuringError = 0.005;
// What a picture's time on screen may be measured late by: the main thread's way from the
// refresh that reads the playback clock to the moment the picture it chose is told.
constexpr double kPresentMeasuring = 0.010;

// What the sink's monitor heard, mono, with the capture time of each chunk's first sample.
class HeardSound {
 public:
  void add(const AudioChunk& chunk) {
    std::lock_guard lock(mutex_);
    starts_.push_back({samples_.size(), chunk.hostTime});
    const auto channels = static_cast<std::size_t>(chunk.format.channels);
    for (std::size_t i = 0; i + channels <= chunk.samples.size(); i += channels) {
      float sum = 0;
      for (std::size_t c = 0; c < channels; ++c) sum += chunk.samples[i + c];
      samples_.push_back(sum / static_cast<float>(channels));
    }
  }
  // The host times at which the beeps of `frequency` began, from `from` on.
  std::vector<double> onsets(double frequency, double from = 0) const {
    std::lock_guard lock(mutex_);
    std::vector<double> times;
    for (const double at : testing::beepOnsets(samples_, 0, frequency)) {
      const auto sample = static_cast<std::size_t>(std::max(0.0, at * kRate));
      auto chunk = std::upper_bound(starts_.begin(), starts_.end(), sample,
                                    [](std::size_t s, const Start& start) { return s < start.sample; });
      if (chunk == starts_.begin()) continue;
      --chunk;
      const double time = chunk->hostTime + static_cast<double>(sample - chunk->sample) / kRate;
      if (time >= from) times.push_back(time);
    }
    return times;
  }

 private:
  struct Start {
    std::size_t sample;
    double hostTime;
  };
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  std::vector<Start> starts_;
};

// Each paint of the view: when it began, whether the picture it paints is light or dark at its
// centre (none for a picture between the two, or none at all), and the playback time the picture
// was drawn for.
class PaintLog final : public QObject {
 public:
  explicit PaintLog(const PreviewController& controller) : controller_(controller) {}
  struct Paint {
    double at;
    std::optional<bool> light;
    double due = 0;
  };
  std::vector<Paint> paints;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const double at = hostClock().seconds();
      std::optional<bool> light;
      controller_.withNewestImage([&](const PixelBuffer& picture) {
        double sum = 0;
        int count = 0;
        for (int y = picture.height / 2 - 2; y <= picture.height / 2 + 2; ++y)
          for (int x = picture.width / 2 - 2; x <= picture.width / 2 + 2; ++x)
            for (int c = 0; c < 3; ++c, ++count)
              sum += picture.bytes[static_cast<std::size_t>(y) * picture.bytesPerRow + x * 4 + c];
        const double mean = sum / count;
        if (mean > 170) light = true;
        if (mean < 85) light = false;
      });
      const auto shown = controller_.shownPicture();
      paints.push_back({at, light, shown && shown->due ? *shown->due : 0});
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  const PreviewController& controller_;
};

struct Flash {
  PaintLog::Paint before;  // the last paint still showing the earlier picture
  PaintLog::Paint at;      // the first paint showing the new one
};

std::vector<Flash> flashesIn(const std::vector<PaintLog::Paint>& paints) {
  std::vector<Flash> flashes;
  std::optional<PaintLog::Paint> last;
  for (const auto& paint : paints) {
    if (!paint.light) continue;
    if (last && *last->light != *paint.light) flashes.push_back({*last, paint});
    last = paint;
  }
  return flashes;
}

TEST(PreviewSyncRoadXvfbTest, EachBeepIsHeardWithItsFlashInThePreviewsPlayback) {
  VX_REQUIRE_TEST_DISPLAY();
  VX_REQUIRE_XVFB();
  testing::FlashingRoadSound road("preview-sync-road", false);
  if (!road.pulse.ready()) GTEST_SKIP() << "no PulseAudio";
  testing::XvfbRecordingSession session("preview-sync-road");
  AppModel& m = session.makeModel();
  // The flashes come once the preview's render lanes have settled: on a busy machine the lanes
  // drop most frames of the first second and a half of playback while each makes its textures.
  std::vector<testing::FlashLateness> lateness;
  testing::recordFlashesWithBeeps(session, road, false, 2500ms, &lateness);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(m.document().package.get());
  DemoProject project = m.document().project->value();
  // The size of the recording: a preview drawn at 1920 × 1080 under the sanitizer on a busy
  // machine draws fewer frames than the refreshes ask for.
  project.export_.size = Size2{480, 270};
  const ProjectPackage package = *m.document().package.get();

  // The probe's player goes on playing silence into the sink, which keeps rendering in small
  // blocks as while recording; the monitor is recorded only once it does, or its first chunks would
  // hold what the sink rendered ahead and every time after them would be early by that much.
  testing::BeepPlayer probe(road.pulse.server(), "vnull", kProbeHz);
  ASSERT_TRUE(probe.ready());
  std::this_thread::sleep_for(2500ms);
  HeardSound heard;
  auto capture = makePulseAudioCapture(road.pulse.server());
  ASSERT_TRUE(capture->start(AudioSourceChoice::systemAudio(), {kRate, 2},
                             [&](const AudioChunk& chunk) { heard.add(chunk); }));
  // The measuring measured: a beep placed on the sink's own clock is found when it was played.
  const auto moment = testing::beeps::Clock::now() + 1000ms;
  probe.beepAt(moment);
  const double probedAt = std::chrono::duration<double>(moment.time_since_epoch()).count();
  std::this_thread::sleep_until(moment + 500ms);

  QtMainQueue main;
  std::unique_ptr<PreviewController> controller = makeApplicationPreviewController(main);
  GLPreviewView view(*controller);
  PaintLog log(*controller);
  view.installEventFilter(&log);
  view.resize(640, 360);
  controller->setPreviewSize(640, 360, 1);
  bool loaded = false;
  controller->load(project, package, [&] { loaded = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded && controller->hasAudioPlayer(); }, 120'000));
  ASSERT_FALSE(controller->loadError()) << *controller->loadError();
  view.show();
  // The first picture, drawn paused, before the clock starts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->imageSerial() > 0; }, 120'000));
  QTest::qWait(500);

  // Where the playback clock's time 0 lies on the host clock: each tick's time is taken from the
  // host clock just before it is told, so the earliest is the truest.
  double origin = INFINITY;
  const Subscription ticks = controller->observeTime([&](double time) {
    if (controller->isPlaying()) origin = std::min(origin, hostClock().seconds() - time);
  });
  // Each picture drawn ahead as it goes on screen: when, and the time it was drawn for.
  struct Presented {
    double at;
    double due;
  };
  std::vector<Presented> presented;
  const Subscription images = controller->observeImage([&](std::uint64_t) {
    const double at = hostClock().seconds();
    if (const auto shown = controller->shownPicture(); controller->isPlaying() && shown && shown->due)
      presented.push_back({at, *shown->due});
  });
  const double playedAt = hostClock().seconds();
  controller->play();
  const double length = PresentationTime::presentationDuration(project);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isPlaying(); },
                              static_cast<int>(std::lround((length + 60) * 1000))));
  // What was played last reaches the monitor.
  std::this_thread::sleep_for(500ms);
  capture->stop();

  const std::vector<double> probed = heard.onsets(kProbeHz);
  ASSERT_EQ(probed.size(), 1u) << "the probe's beep is heard";
  std::cout << "the probe's beep was heard " << (probed[0] - probedAt) * 1000 << " ms after it was played\n";
  EXPECT_NEAR(probed[0], probedAt, kMeasuringError) << "the measuring is true";

  const std::vector<Flash> flashes = flashesIn(log.paints);
  ASSERT_EQ(flashes.size(), std::size_t{kFlashes}) << "each flash is painted";
  ASSERT_TRUE(std::isfinite(origin));
  // Every picture went on screen by the late limit after its time, and none before half a refresh
  // ahead of it. Where the render lanes fell behind (llvmpipe on a busy machine, or their first
  // seconds), frames were dropped instead: counted, and told beside the figures.
  const PreviewController::RenderCounts counts = controller->renderCounts();
  double latest = -INFINITY;
  for (const Presented& p : presented) {
    const double late = p.at - origin - p.due;
    latest = std::max(latest, late);
    EXPECT_LE(late, PreviewController::kLateLimit + kPresentMeasuring) << "the frame due at " << p.due;
    EXPECT_GE(late, -PreviewController::kClockInterval / 2 - kPresentMeasuring)
        << "the frame due at " << p.due;
  }
  const double frames = std::ceil(length / PreviewController::kClockInterval);
  std::cout << presented.size() << " of " << frames << " frames shown, the latest " << latest * 1000
            << " ms after its time; " << counts.late << " dropped as they would have been late\n";
  ASSERT_FALSE(presented.empty());
  for (int i = 0; i < kFlashes; ++i)
    std::cout << "flash " << i << ": its frame painted "
              << (flashes[i].at.at - origin - flashes[i].at.due) * 1000 << " ms after its time\n";
  // Where the beeps lie on the project's own timeline, in the mix the player plays: what the
  // recording holds of picture and sound together is the recording's, held by the export's test;
  // here the playback is held to it.
  const auto mix = AudioMixer(project, package).build();
  ASSERT_TRUE(mix && mix->hasAudio);
  std::vector<float> mixed;
  AudioMixReader reader(*mix);
  for (;;) {
    const auto block = reader.next(AudioMixReader::sampleRate);
    ASSERT_TRUE(block);
    if (block->samples.empty()) break;
    for (std::size_t i = 0; i + 1 < block->samples.size(); i += 2)
      mixed.push_back(0.5f * (block->samples[i] + block->samples[i + 1]));
  }
  static_assert(AudioMixReader::sampleRate == kRate);
  for (const double frequency : {testing::kSystemBeepHz, testing::kMicrophoneBeepHz}) {
    const std::vector<double> onsets = heard.onsets(frequency, playedAt);
    const std::vector<double> placed = testing::beepOnsets(mixed, 0, frequency);
    ASSERT_EQ(onsets.size(), std::size_t{kFlashes}) << "each beep of " << frequency << " Hz is heard";
    ASSERT_EQ(placed.size(), std::size_t{kFlashes}) << "each beep of " << frequency << " Hz is in the mix";
    for (int i = 0; i < kFlashes; ++i) {
      const double at = origin + flashes[i].at.due;
      std::cout << frequency << " Hz beep " << i << ": heard " << (onsets[i] - origin - placed[i]) * 1000
                << " ms after its time on the playback clock; " << (onsets[i] - at) * 1000
                << " ms after its flash's frame was due, " << (onsets[i] - flashes[i].at.at) * 1000
                << " ms after it was painted\n";
      // Heard at its time on the playback clock, the clock the frames are due by.
      EXPECT_NEAR(onsets[i] - origin, placed[i], kAllowedSkew) << frequency << " Hz beep " << i;
      // And not after its flash's frame was painted, by more than the skew allowed, the beep
      // moved by as late as the recording's flash was drawn after it.
      EXPECT_LE(onsets[i] + lateness[i].least, flashes[i].at.at + kAllowedSkew)
          << frequency << " Hz beep " << i;
    }
  }
}

}  // namespace
}  // namespace vx::PreviewSyncRoadTests
