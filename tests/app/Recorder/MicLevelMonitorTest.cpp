// The microphone meter: its steps from injected readings, its timer on a hand-driven clock, and
// the real path through the test sound server (source "vsine" a 440 Hz sine, "vnull.monitor" a
// monitor).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>

#include "app/Recorder/MicChannelSource.h"
#include "app/Recorder/MicLevelMonitor.h"
#include "app/Recorder/Microphones.h"
#include "platform/audio/AudioCapture.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"

namespace vx::MicLevelMonitorTests {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

class FakeSource final : public MicChannelSource {
 public:
  struct Shared {
    std::mutex mutex;
    std::vector<double> powers;
    bool hasMicrophone = true;
    std::vector<std::optional<std::string>> started;
    int stops = 0;
  };
  explicit FakeSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool start(const std::optional<std::string>& deviceID) override {
    std::lock_guard guard(shared_->mutex);
    shared_->started.push_back(deviceID);
    return shared_->hasMicrophone;
  }
  void stop() override {
    std::lock_guard guard(shared_->mutex);
    ++shared_->stops;
  }
  std::vector<double> averagePowers() const override {
    std::lock_guard guard(shared_->mutex);
    return shared_->powers;
  }

 private:
  std::shared_ptr<Shared> shared_;
};

// A main queue that counts the tasks it has run, so that a test knows when a tick has arrived.
class CountingMainQueue final : public MainQueue {
 public:
  void async(std::function<void()> task) override {
    inner.async([this, task = std::move(task)] {
      task();
      ++ran;
    });
  }
  bool isCurrent() const override { return inner.isCurrent(); }

  ManualMainQueue inner;
  int ran = 0;  // main thread only
};

struct MeterFixture {
  ManualClock clock;
  CountingMainQueue main;
  std::shared_ptr<FakeSource::Shared> shared = std::make_shared<FakeSource::Shared>();
  MicLevelMonitor monitor{clock, main, std::make_unique<FakeSource>(shared)};

  void setPowers(std::vector<double> powers) {
    std::lock_guard guard(shared->mutex);
    shared->powers = std::move(powers);
  }
  // One period of the timer, run through to the reading on the main queue.
  void tick() {
    const int before = main.ran;
    ASSERT_TRUE(clock.waitForSleepers());
    clock.advance(MicLevelMonitor::samplingPeriod);
    ASSERT_TRUE(main.inner.runUntil([&] { return main.ran > before; }, std::chrono::seconds(30)));
  }
};

double steps(int n) { return n / 34.0; }

TEST(MicLevelMonitorTest, ReadingsRiseAtOnceFallSmoothlyAndKeepToTheSteps) {
  struct Step {
    const char* what;
    std::vector<double> powers;
    double expected;
  };
  // Each row starts from the level the row above left.
  const std::vector<Step> table = {
      {"no channels yet: the level stays", {}, 0},
      {"half way up the scale jumps there", {-25}, steps(17)},
      {"the loudest channel counts", {-40, -10}, steps(27)},  // 0.8 → 27.2 steps
      {"silence falls by a fifth", {-50}, steps(22)},         // 0.8 × 27/34 = 21.6 steps
      {"quieter than the floor is silence", {-120}, steps(18)},
      {"minus infinity is silence", {-kInf}, steps(14)},  // 14.4
      {"a NaN reading is silence, not a NaN level", {kNaN}, steps(11)},
      {"a NaN channel beside a real one", {kNaN, -25}, steps(17)},
      {"louder than full scale holds at the top", {6}, 1},
      {"plus infinity holds at the top", {kInf}, 1},
      {"no channels keep the top", {}, 1},
      {"a fall of less than half a step keeps the level", {-1.5}, 1},  // 0.994 rounds to 34 steps
  };
  MeterFixture f;
  std::vector<double> seen;
  f.monitor.setOnLevelChanged([&](double level) { seen.push_back(level); });
  f.monitor.start(std::nullopt);
  int changes = 0;
  double previous = 0;
  for (const Step& step : table) {
    f.setPowers(step.powers);
    f.monitor.sample();
    EXPECT_DOUBLE_EQ(f.monitor.level(), step.expected) << step.what;
    const double times34 = f.monitor.level() * 34;
    EXPECT_DOUBLE_EQ(times34, std::round(times34)) << step.what;
    if (f.monitor.level() != previous) ++changes;
    previous = f.monitor.level();
  }
  // Observers hear of changes only.
  EXPECT_EQ(static_cast<int>(seen.size()), changes);
  f.monitor.stop();
  EXPECT_EQ(f.monitor.level(), 0);
  EXPECT_EQ(seen.back(), 0);
}

TEST(MicLevelMonitorTest, TheTimerReadsEveryPeriodUntilStopped) {
  MeterFixture f;
  f.setPowers({0});
  f.monitor.start("mic-a");
  EXPECT_TRUE(f.monitor.isRunning());
  EXPECT_EQ(f.monitor.level(), 0);  // nothing is read before the first period
  f.tick();
  EXPECT_EQ(f.monitor.level(), 1);
  f.setPowers({-50});
  f.tick();
  EXPECT_DOUBLE_EQ(f.monitor.level(), steps(27));
  f.tick();
  EXPECT_DOUBLE_EQ(f.monitor.level(), steps(22));

  // Asking for the same microphone again changes nothing.
  f.monitor.start("mic-a");
  EXPECT_DOUBLE_EQ(f.monitor.level(), steps(22));

  f.monitor.stop();
  EXPECT_FALSE(f.monitor.isRunning());
  EXPECT_EQ(f.monitor.level(), 0);
  EXPECT_EQ(f.monitor.deviceID(), std::optional<std::string>("mic-a"));
  // No timer is left: moving the clock on reads nothing.
  f.setPowers({0});
  f.clock.advance(std::chrono::seconds(1));
  f.main.inner.runPending();
  EXPECT_EQ(f.monitor.level(), 0);
}

TEST(MicLevelMonitorTest, SwitchingStopsTheOldRecordingBeforeTheNewStarts) {
  MeterFixture f;
  f.setPowers({-25});
  f.monitor.start("mic-a");
  f.tick();
  EXPECT_DOUBLE_EQ(f.monitor.level(), steps(17));
  f.monitor.start("mic-b");
  EXPECT_EQ(f.monitor.level(), 0);  // a switch starts from silence
  f.tick();
  EXPECT_DOUBLE_EQ(f.monitor.level(), steps(17));
  std::lock_guard guard(f.shared->mutex);
  EXPECT_EQ(f.shared->started, (std::vector<std::optional<std::string>>{"mic-a", "mic-b"}));
  EXPECT_EQ(f.shared->stops, 1);
}

TEST(MicLevelMonitorTest, NoMicrophoneLeavesItStoppedSoTheNextStartTriesAgain) {
  MeterFixture f;
  {
    std::lock_guard guard(f.shared->mutex);
    f.shared->hasMicrophone = false;
  }
  f.monitor.start(std::nullopt);
  ASSERT_TRUE(f.main.inner.runUntil([&] { return !f.monitor.isRunning(); }, std::chrono::seconds(30)));
  EXPECT_EQ(f.monitor.level(), 0);
  {
    std::lock_guard guard(f.shared->mutex);
    f.shared->hasMicrophone = true;
  }
  f.setPowers({-25});
  f.monitor.start(std::nullopt);
  f.tick();
  EXPECT_TRUE(f.monitor.isRunning());
  EXPECT_DOUBLE_EQ(f.monitor.level(), steps(17));
}

class FakeDevices final : public AudioDevices {
 public:
  std::expected<std::vector<AudioSourceInfo>, AudioError> sources() const override {
    return std::vector<AudioSourceInfo>{
        {"alsa_input.usb", "USB \x1b[31mMic\x07", false},
        {"alsa_output.monitor", "Monitor of Speakers", true},
        {"evil", "Mic \xE2\x80\xAEgnp.exe\xE2\x81\xA6 \xC2\x85ok", false},
        {"bare", "", false},
    };
  }
  std::expected<std::optional<std::string>, AudioError> defaultInputName() const override {
    return std::optional<std::string>("alsa_input.usb");
  }
};

TEST(MicrophonesTest, AreTheSourcesThatAreNoMonitorNamedInPlainText) {
  EXPECT_EQ(microphones(FakeDevices()), (std::vector<MicrophoneDevice>{
                                            {"alsa_input.usb", "USB [31mMic"},
                                            {"evil", "Mic gnp.exe ok"},
                                            {"bare", "bare"},
                                        }));
}

class MicLevelPulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("VEXMARA_TEST_PULSE")) {
      GTEST_SKIP() << "VEXMARA_TEST_PULSE is not set: no test sound server (scripts/test starts one)";
    }
  }
};

TEST_F(MicLevelPulseTest, MicrophonesListTheSineSourceAndNoMonitor) {
  const auto list = microphones();
  EXPECT_TRUE(std::ranges::any_of(list, [](const MicrophoneDevice& d) { return d.uniqueID == "vsine"; }));
  EXPECT_FALSE(
      std::ranges::any_of(list, [](const MicrophoneDevice& d) { return d.uniqueID == "vnull.monitor"; }));
}

TEST_F(MicLevelPulseTest, TheMeterOnTheSineReachesItsLevelAndReturnsToZeroOnStop) {
  ManualClock clock;
  CountingMainQueue main;
  MicLevelMonitor monitor(clock, main, makePulseMicChannelSource());
  auto tick = [&] {
    const int before = main.ran;
    ASSERT_TRUE(clock.waitForSleepers());
    clock.advance(MicLevelMonitor::samplingPeriod);
    ASSERT_TRUE(main.inner.runUntil([&] { return main.ran > before; }, std::chrono::seconds(30)));
  };
  monitor.start("vsine");
  // Ticks find no channels until the stream has delivered (the server's own pace); then the level
  // jumps at once.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (monitor.level() == 0 && std::chrono::steady_clock::now() < giveUp) {
    tick();
    if (monitor.level() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The sine source plays at half of full scale: RMS -9 dB, 0.82 of the scale, 28 steps.
  EXPECT_NEAR(monitor.level(), steps(28), steps(1) + 1e-9);
  for (int i = 0; i < 3; ++i) {
    tick();
    EXPECT_NEAR(monitor.level(), steps(28), steps(1) + 1e-9);
  }
  monitor.stop();
  EXPECT_EQ(monitor.level(), 0);
  EXPECT_FALSE(monitor.isRunning());
}

TEST_F(MicLevelPulseTest, AMonitorOrUnknownNameFallsBackToTheDefaultMicrophone) {
  auto source = makePulseMicChannelSource();
  for (const char* name : {"vnull.monitor", "no-such-microphone"}) {
    ASSERT_TRUE(source->start(std::string(name))) << name;
    source->stop();
    EXPECT_TRUE(source->averagePowers().empty());
  }
}

}  // namespace
}  // namespace vx::MicLevelMonitorTests
