#pragma once
// A recorder controller over a desktop the test describes (screens, windows, pointer, the window in
// front), timers the test runs by hand, a microphone meter on readings the test gives, and an
// application model whose capture engine records through fake parts on the test's clock.

#include <gtest/gtest.h>

#include <QPointer>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "app/Recorder/MicChannelSource.h"
#include "app/Recorder/MicLevelMonitor.h"
#include "app/Recorder/RecorderController.h"
#include "appmodel/RecordingRoad.h"
#include "platform/display/HotKeys.h"
#include "support/AppModelFixture.h"
#include "support/CaptureEngineFakes.h"

namespace vx::recorder_testing {

class ReadingsSource final : public MicChannelSource {
 public:
  struct Shared {
    std::mutex mutex;
    std::vector<double> powers;
    std::vector<std::optional<std::string>> started;
    int stops = 0;
  };
  explicit ReadingsSource(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  bool start(const std::optional<std::string>& deviceID) override {
    std::lock_guard guard(shared_->mutex);
    shared_->started.push_back(deviceID);
    return true;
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

// Timers asked for by the controller, run when the test says.
struct ManualTimers {
  struct Entry {
    QPointer<QObject> guard;
    double seconds = 0;
    std::function<void()> task;
  };
  std::deque<Entry> entries;

  // Runs the earliest timer (alive or not); false when none is waiting.
  bool runNext() {
    if (entries.empty()) return false;
    Entry entry = std::move(entries.front());
    entries.pop_front();
    if (entry.guard) entry.task();
    return true;
  }
  std::optional<double> nextDelay() const {
    return entries.empty() ? std::nullopt : std::optional(entries.front().seconds);
  }
};

class RecorderFixture : public testing::AppModelFixture {
 protected:
  std::vector<ScreenInfo> screenList = {
      ScreenInfo{1, "Virtual-1", RectF{0, 0, 1920, 1080}, RectF{0, 0, 1920, 1080}, 1}};
  std::vector<PickableWindow> windowList;
  PointF pointer{500, 500};
  std::optional<std::uint32_t> frontWindow = 77;
  std::vector<std::uint32_t> activated;
  int focusReleases = 0;
  int mainWindowShows = 0;
  int mainWindowHides = 0;
  std::map<std::string, std::string> defaults;
  std::vector<Permission> settingsOpened;
  std::vector<Permission> requested;
  std::vector<std::function<void()>> answers;
  std::vector<std::vector<std::string>> programs;
  std::optional<std::filesystem::path> soundSettings = std::filesystem::path("/usr/bin/pavucontrol");
  std::vector<DeviceChoice> cameraList;
  // The devices the permission probe finds missing.
  std::set<Permission> missingDevices;
  std::vector<DeviceChoice> microphoneList = {{"vsine", "Sine & Co"}};
  ManualTimers timers;
  std::shared_ptr<ReadingsSource::Shared> readings = std::make_shared<ReadingsSource::Shared>();
  std::function<std::unique_ptr<HotKeys>()> openHotKeys;
  std::shared_ptr<testing::FakeParts> parts = std::make_shared<testing::FakeParts>();
  FakeDesktop engineDesktop;
  std::unique_ptr<RecorderController> controller;

  void SetUp() override {
    parts->clock = &clock;
    engineDesktop.setScreenReadable(true);
    engineDesktop.setDisplays({DisplayInfo{1, "Virtual-1", RectF{0, 0, 1920, 1080}, true}});
    engineDesktop.setPointer(PointF{10, 10});
  }

  ~RecorderFixture() override {
    if (controller) {
      controller->releaseBar();
      controller->setModel(nullptr);
    }
    controller.reset();
    // The model's engine samples engineDesktop from its own threads while it records: it goes
    // before the members it uses, not after them in the base's destructor.
    model.reset();
  }

  AppModelServices recorderServices() {
    AppModelServices s = services();
    s.deviceFound = [this](Permission p) { return !missingDevices.contains(p); };
    CaptureEngine::Environment environment;
    environment.desktop = &engineDesktop;
    environment.mainQueue = &main;
    environment.clock = &clock;
    environment.makeScreenStream = [p = parts](ScreenStreamHost& host, const CaptureConfiguration&) {
      return std::make_unique<testing::FakeScreenStream>(host, p);
    };
    environment.makeMediaRecorder = [p = parts](const std::filesystem::path&) {
      return std::make_unique<testing::FakeMediaRecorder>(p);
    };
    environment.writer = SegmentWriter::Environment{testing::WaitingMovieWriter::factory(), &clock, false};
    s.capture = std::make_unique<CaptureEngine>(recordings(), std::move(environment));
    return s;
  }

  RecorderEnvironment environment() {
    RecorderEnvironment env;
    env.screens = [this] { return screenList; };
    env.windows = [this] { return windowList; };
    env.pointer = [this] { return pointer; };
    env.activeWindow = [this] { return frontWindow; };
    env.activate = [this](std::uint32_t window) { activated.push_back(window); };
    env.releaseFocus = [this] { ++focusReleases; };
    env.isOwnWindow = [](std::uint32_t window) { return window == 1000; };
    env.openHotKeys = [this]() -> std::unique_ptr<HotKeys> { return openHotKeys ? openHotKeys() : nullptr; };
    env.makeMicLevel = [this] {
      return std::make_unique<MicLevelMonitor>(clock, main, std::make_unique<ReadingsSource>(readings));
    };
    env.showMainWindow = [this] { ++mainWindowShows; };
    env.hideMainWindows = [this] { ++mainWindowHides; };
    env.after = [this](QObject* guard, double seconds, std::function<void()> task) {
      timers.entries.push_back({guard, seconds, std::move(task)});
    };
    env.cameras = [this] { return cameraList; };
    env.microphones = [this] { return microphoneList; };
    env.openSettings = [this](Permission p) { settingsOpened.push_back(p); };
    env.requestPermission = [this](Permission p, std::function<void()> answered) {
      requested.push_back(p);
      answers.push_back(std::move(answered));
    };
    env.soundSettings = [this] { return soundSettings; };
    env.readDefault = [this](const std::string& key) -> std::optional<std::string> {
      const auto found = defaults.find(key);
      return found == defaults.end() ? std::nullopt : std::optional(found->second);
    };
    env.writeDefault = [this](const std::string& key, const std::string& value) { defaults[key] = value; };
    env.startProgram = [this](const std::filesystem::path&, std::span<const std::string> arguments) {
      programs.emplace_back(arguments.begin(), arguments.end());
    };
    return env;
  }

  // The model (with an engine) and a controller over it, in an environment the test may change.
  RecorderController& makeRecorder(const std::function<void(RecorderEnvironment&)>& change = {}) {
    makeModel(recorderServices());
    RecorderEnvironment env = environment();
    if (change) change(env);
    controller = std::make_unique<RecorderController>(std::move(env));
    controller->setModel(model.get());
    return *controller;
  }

  // The same on a desktop that records through its sharing portal, with a countdown of `countdown` s.
  RecorderController& makePortalRecorder(int countdown,
                                         const std::function<void(RecorderEnvironment&)>& change = {}) {
    RecorderController& made = makeRecorder([&](RecorderEnvironment& env) {
      env.recordsThroughPortal = true;
      if (change) change(env);
    });
    model->recordingRoad().recordConfig.modify([countdown](RecordSettings& s) { s.countdown = countdown; });
    return made;
  }

  // Starts a display recording without countdown and waits until it runs.
  void record() {
    model->recordingRoad().recordConfig.modify([](RecordSettings& s) { s.countdown = 0; });
    controller->startForAgent(CaptureTarget::display(1), AspectLock::free, std::nullopt);
    ASSERT_TRUE(pump([&] { return *model->recordingRoad().captureState == CaptureState::recording(); }));
  }
  void setReadings(std::vector<double> powers) {
    std::lock_guard guard(readings->mutex);
    readings->powers = std::move(powers);
  }
};

}  // namespace vx::recorder_testing
