#pragma once
// A model with a capture engine on virtual time: the engine's fake screen stream feeds a real
// segment writer, its fake microphone and camera recorder hands over small real files made by
// FFmpeg, and the test drives the main queue. The user's folders lie in a scratch home, the videos
// folder on another file system where one is at hand.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "AppModelFixtures.h"
#include "appmodel/AppModel.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SettingsStore.h"
#include "support/CaptureEngineFakes.h"

namespace vx::testing {

class RecordingRoadTest : public ::testing::Test {
 protected:
  static constexpr std::chrono::seconds kPatience{60};

  static void SetUpTestSuite() {
    media = new std::filesystem::path(makeTestFolder("road-media"));
    makeMicrophoneFile(*media / "microphone.m4a", 2, false);
    makeScreenMovie(*media / "camera.mov", 2, 160, 120);
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*media);
    delete media;
  }

  void SetUp() override {
    parts->clock = &clock;
    desktop.setScreenReadable(true);
    desktop.setDisplays({DisplayInfo{}});
    desktop.setPointer(PointF{10, 10});
    std::filesystem::create_directories(home.recordings());
  }
  void TearDown() override {
    // Whatever the model still hands to the main queue goes with it.
    model.reset();
    mainQueue.runPending();
  }

  std::unique_ptr<CaptureEngine> makeEngine() {
    CaptureEngine::Environment environment;
    environment.desktop = &desktop;
    environment.mainQueue = &mainQueue;
    environment.clock = &clock;
    environment.makeScreenStream = [p = parts](ScreenStreamHost& host, const CaptureConfiguration&) {
      return std::make_unique<FakeScreenStream>(host, p);
    };
    environment.makeMediaRecorder = [p = parts](const std::filesystem::path&) {
      return std::make_unique<FakeMediaRecorder>(p);
    };
    environment.writer = SegmentWriter::Environment{WaitingMovieWriter::factory(), &clock, false};
    return std::make_unique<CaptureEngine>(home.recordings(), std::move(environment));
  }

  // The model, with every permission granted, no countdown and no microphone unless told otherwise.
  AppModel& makeModel(PermissionStatus permissions = PermissionStatus::granted) {
    AppModelServices services;
    services.mainQueue = &mainQueue;
    services.settings = &settings;
    services.clock = &clock;
    services.saver = &saver;
    services.capture = makeEngine();
    services.permissionStatus = [permissions](Permission) { return permissions; };
    services.recordingsDirectory = home.recordings();
    services.recording.revealInFiles = [this](const std::filesystem::path& file) {
      revealed.push_back(file);
    };
    model = std::make_unique<AppModel>(std::move(services));
    model->recordingRoad().recordConfig.modify([](RecordSettings& s) {
      s.countdown = 0;
      s.capturesMicrophone = false;
    });
    return *model;
  }

  // Runs main-queue tasks until `done` holds.
  bool runUntil(const std::function<bool()>& done) {
    return mainQueue.runUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(kPatience));
  }

  // Begins a recording, feeds it `seconds` of frames and waits until it records.
  void record(double seconds) {
    model->recordingRoad().beginRecording(CaptureTarget::display(0));
    ASSERT_TRUE(
        runUntil([&] { return model->recordingRoad().captureState.get() == CaptureState::recording(); }));
    ASSERT_TRUE(runUntil([&] { return !model->recordingRoad().startTask.get(); }));
    parts->frames(clock, seconds);
  }

  void setHoldWrites(bool hold) {
    std::lock_guard lock(writeMutex);
    holdWrites = hold;
    writeChanged.notify_all();
  }
  bool waitUntilWriting() {
    std::unique_lock lock(writeMutex);
    return writeChanged.wait_for(lock, kPatience, [&] { return writing; });
  }

  // Stops and waits for the stop and its build to end.
  void stop() {
    bool stopped = false;
    model->recordingRoad().stopRecording([&] { stopped = true; });
    ASSERT_TRUE(runUntil([&] { return stopped; }));
  }

  static std::filesystem::path* media;
  ScratchHome home{"road"};
  ManualClock clock;
  ManualMainQueue mainQueue;
  FakeDesktop desktop;
  std::shared_ptr<FakeParts> parts = std::make_shared<FakeParts>();
  MemorySettingsStore settings;
  // Writes of the saver can be held (holdWrites) to catch a save while it runs.
  std::mutex writeMutex;
  std::condition_variable writeChanged;
  bool holdWrites = false;
  bool writing = false;
  // Writes fail with a full disk.
  std::atomic<bool> failWrites = false;
  ProjectSaver saver{[this](const ProjectPackage& package, const DemoProject& project) {
    std::unique_lock lock(writeMutex);
    writing = true;
    writeChanged.notify_all();
    writeChanged.wait(lock, [&] { return !holdWrites; });
    writing = false;
    lock.unlock();
    if (failWrites) {
      return ProjectSaver::Result(std::unexpected(ProjectPackageError(
          ProjectPackageError::Kind::writeFailed, "project.json: no space left on device")));
    }
    return package.save(project);
  }};
  std::vector<std::filesystem::path> revealed;
  std::unique_ptr<AppModel> model;
};

inline std::filesystem::path* RecordingRoadTest::media = nullptr;

}  // namespace vx::testing
