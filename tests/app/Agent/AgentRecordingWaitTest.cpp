// The backend's waits for the recorder, on a clock of their own that the test moves: a start whose
// recording never comes, and a cancel while the user's stop is finishing. The model runs a real
// capture engine over fake screen and media parts, so the engine's own start, stop and cancel
// decide what records.

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>
#include <condition_variable>
#include <future>
#include <mutex>

#include "app/Agent/AgentStart.h"
#include "app/Agent/AppMCPBackend.h"
#include "app/Agent/MCPConsent.h"
#include "app/Agent/MCPHostQuit.h"
#include "appmodel/RecordingRoad.h"
#include "support/AppModelFixture.h"
#include "support/CaptureEngineFakes.h"

namespace vx::agent_recording_wait_tests {

using namespace std::chrono_literals;

// A part of the engine held at one point until the test lets it go.
struct Hold {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  bool released = false;

  std::function<void()> point() {
    return [this] {
      std::unique_lock lock(mutex);
      entered = true;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    };
  }
  bool isEntered() {
    std::scoped_lock lock(mutex);
    return entered;
  }
  void release() {
    std::scoped_lock lock(mutex);
    released = true;
    changed.notify_all();
  }
};

class AgentRecordingWait : public testing::AppModelFixture {
 protected:
  void SetUp() override {
    parts->clock = &clock;
    engineDesktop.setScreenReadable(true);
    engineDesktop.setDisplays({DisplayInfo{1, "Virtual-1", RectF{0, 0, 1920, 1080}, true}});
    engineDesktop.setPointer(PointF{10, 10});

    AppModelServices s = services();
    s.listSources = [] {
      return std::expected<std::vector<CaptureSource>, std::string>(
          std::vector<CaptureSource>{{"display-1", CaptureSource::Kind::display, "Virtual-1", std::nullopt,
                                      Size2{1920, 1080}, CaptureTarget::display(1)}});
    };
    s.capture = std::make_unique<CaptureEngine>(
        recordings(), testing::fakeEngineEnvironment(engineDesktop, main, clock, parts));
    makeModel(std::move(s));
    model->recordingRoad().recordConfig.modify([](RecordSettings& settings) {
      settings.countdown = 0;
      settings.capturesMicrophone = false;
      settings.capturesSystemAudio = false;
    });

    consentFile = std::make_unique<QSettings>(dir.filePath("consent.conf"), QSettings::IniFormat);
    consent = std::make_unique<MCPConsent>(*consentFile, nullptr);
    AppMCPBackend::Environment environment;
    // As the recorder does: the aspect lock into the settings, then the model's start.
    environment.startForAgent = [this](const CaptureTarget& target, AspectLock aspect,
                                       std::optional<std::uint32_t>) {
      model->recordingRoad().recordConfig.modify(
          [aspect](RecordSettings& settings) { settings.aspectLock = aspect; });
      model->recordingRoad().beginRecording(target);
    };
    environment.showMainWindow = [] {};
    environment.displayScale = [](std::uint32_t) { return std::optional<double>(1.0); };
    environment.cameras = [] { return std::vector<AppMCPBackend::Device>{}; };
    environment.microphones = [] { return std::vector<AppMCPBackend::Device>{}; };
    environment.clock = &agentClock;
    backend = std::make_unique<AppMCPBackend>(*model, main, *consent, environment);
    states = model->recordingRoad().captureState.subscribe(
        [this](const CaptureState& state) { seen.push_back(state); });
  }

  void TearDown() override {
    startHold.release();
    stopHold.release();
    states = {};
    backend.reset();
    MCPHostQuit::forget(main);
    // The engine uses engineDesktop from its own threads: it goes before the members it uses.
    model.reset();
    main.runPending();
  }

  // Runs the main queue until the backend's call sleeps on its clock towards a time still ahead.
  bool untilTheCallSleeps() {
    return pump([&] { return agentClock.waitForSleepers(1, 1ms); });
  }
  // Declared after a call's future: a test that ends early lets the call go, so that the future's
  // end does not wait for ever.
  struct LetGo {
    AgentRecordingWait& test;
    ~LetGo() {
      test.startHold.release();
      test.stopHold.release();
      MCPHostQuit::release(test.main);
    }
  };
  template <class T>
  static bool isReady(const std::future<T>& call) {
    return call.wait_for(0s) == std::future_status::ready;
  }
  bool everRecorded() const {
    return std::find(seen.begin(), seen.end(), CaptureState::recording()) != seen.end();
  }

  FakeDesktop engineDesktop;
  std::shared_ptr<testing::FakeParts> parts = std::make_shared<testing::FakeParts>();
  ManualClock agentClock;
  Hold startHold;
  Hold stopHold;
  QTemporaryDir dir;
  std::unique_ptr<QSettings> consentFile;
  std::unique_ptr<MCPConsent> consent;
  std::unique_ptr<AppMCPBackend> backend;
  Subscription states;
  std::vector<CaptureState> seen;
};

TEST_F(AgentRecordingWait, AStartPastItsDeadlineIsCancelledBeforeItFailsAndALateStreamRecordsNothing) {
  model->recordingRoad().recordConfig.modify([](RecordSettings& settings) {
    settings.capturesMicrophone = true;
    settings.capturesSystemAudio = true;
    settings.countdown = 5;
    settings.aspectLock = AspectLock::square;
  });
  const RecordSettings user = *model->recordingRoad().recordConfig;
  // The stream does not deliver until the test says so.
  parts->onStartStream = startHold.point();

  RecordRequest request;
  request.target = RecordRequest::Display{"display-1"};
  request.aspect = AspectLock::widescreen;
  request.microphone = false;
  request.systemAudio = false;
  request.countdown = 0;
  auto call = std::async(std::launch::async, [&] { return backend->startRecording(request, "agent"); });
  const LetGo letGo{*this};
  ASSERT_TRUE(pump([&] { return startHold.isEntered(); }));
  ASSERT_TRUE(untilTheCallSleeps());
  const TaskHandle start = *model->recordingRoad().startTask;
  ASSERT_TRUE(start);
  // While the start waits, the user's choices are back; only the request's aspect lock holds.
  RecordSettings during = user;
  during.aspectLock = AspectLock::widescreen;
  EXPECT_EQ(*model->recordingRoad().recordConfig, during);

  // Just short of the deadline (no countdown: 15 s) the start still waits.
  agentClock.advance(14'900ms);
  ASSERT_TRUE(untilTheCallSleeps());
  EXPECT_FALSE(start->isCancelled());
  EXPECT_FALSE(isReady(call));

  agentClock.advance(100ms);
  ASSERT_TRUE(pump([&] { return start->isCancelled(); }));
  // The call waits for the engine to give the start up, which the held stream still keeps.
  EXPECT_FALSE(isReady(call));

  // The stream delivers now, too late: the engine ends the start instead of recording.
  startHold.release();
  ASSERT_TRUE(pump([&] { return isReady(call); }));
  const auto result = call.get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, MCPErrorCode::failed);
  EXPECT_EQ(result.error().message, AgentStart::kDidNotStart);

  ASSERT_TRUE(runUntil([&] { return !model->recordingRoad().startTask.get(); }));
  main.runPending();
  EXPECT_FALSE(everRecorded());
  EXPECT_EQ(*model->recordingRoad().captureState, CaptureState::idle());
  EXPECT_EQ(model->recordingRoad().capture()->state(), CaptureState::idle());
  EXPECT_TRUE(parts->journal.has("stream.stop"));
  EXPECT_TRUE(!std::filesystem::exists(recordings()) || std::filesystem::is_empty(recordings()));
  EXPECT_FALSE(model->recordingRoad().recordingStartedBy->has_value());
  EXPECT_EQ(*model->recordingRoad().recordConfig, user);
}

TEST_F(AgentRecordingWait, ACancelWhileTheUsersStopFinishesWaitsFiveSecondsOfItsClockAndReturns) {
  model->recordingRoad().beginRecording(CaptureTarget::display(1));
  ASSERT_TRUE(runUntil([&] {
    return *model->recordingRoad().captureState == CaptureState::recording() &&
           !*model->recordingRoad().startTask;
  }));
  parts->onStopStream = stopHold.point();
  bool stopped = false;
  model->recordingRoad().stopRecording([&] { stopped = true; });
  ASSERT_TRUE(runUntil([&] { return *model->recordingRoad().captureState == CaptureState::finishing(); }));

  // The engine refuses a cancel while it finishes; the agent's cancel waits for idle, at most 5 s.
  auto call = std::async(std::launch::async, [&] { backend->cancel(); });
  const LetGo letGo{*this};
  ASSERT_TRUE(untilTheCallSleeps());
  agentClock.advance(4'900ms);
  ASSERT_TRUE(untilTheCallSleeps());
  EXPECT_FALSE(isReady(call));
  agentClock.advance(100ms);
  ASSERT_TRUE(pump([&] { return isReady(call); }));
  call.get();
  EXPECT_EQ(*model->recordingRoad().captureState, CaptureState::finishing());
  EXPECT_FALSE(model->recordingRoad().recordingStartedBy->has_value());

  // The user's stop goes on to its end.
  stopHold.release();
  ASSERT_TRUE(runUntil([&] { return stopped; }));
  EXPECT_EQ(*model->recordingRoad().captureState, CaptureState::idle());
}

}  // namespace vx::agent_recording_wait_tests
