#pragma once
// A capture engine on virtual time for the engine's tests: a fake screen stream and a fake camera
// and microphone recorder that log what the engine asks of them, a real segment writer with real
// encoders, the fake desktop for the event recorder, and a main queue the test drives.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/CaptureEngine.h"
#include "capture/SegmentWriter.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "support/FakeDesktop.h"
#include "support/FakeMovieWriter.h"
#include "support/SyntheticMedia.h"

namespace vx::testing {

struct EngineJournal {
  std::mutex mutex;
  std::vector<std::string> calls;

  void add(std::string call) {
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
  }
  std::vector<std::string> get() {
    std::lock_guard lock(mutex);
    return calls;
  }
  bool has(const std::string& call) {
    std::lock_guard lock(mutex);
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

// What the test sets and sees of the fake parts of the current recording.
struct FakeParts {
  static constexpr int kSide = 64;

  const Clock* clock = nullptr;
  EngineJournal journal;
  std::optional<CaptureError> failFilter;
  // While set, the desktop's dialog refuses (choose() fails with it).
  std::optional<CaptureError> failChoice;
  // Run inside choose(), as the desktop's dialog would be up (on the engine's start thread).
  std::function<void()> onChoose;
  std::optional<CaptureError> failStream;
  std::optional<CaptureError> failMedia;
  // Run inside the fake's startStream() (before it delivers), stopStream() and the media recorder's
  // stop().
  std::function<void()> onStartStream;
  std::function<void()> onStopStream;
  std::function<void()> onStopMedia;
  MediaRecorderPart::Output mediaOutput;
  // What the engine gave the media recorder to tell its faults with.
  std::function<void(RecordingFault::Kind)> mediaFault;
  ScreenFilter filter{RectF{0, 0, kSide, kSide * 3.0 / 4}, 1, CaptureFrame{RectF{0, 0, kSide, 48}}};
  ScreenStreamPart::Counts counts;

  std::mutex mutex;
  // What makeFilter was asked for, in order.
  std::vector<CaptureTarget> filteredTargets;
  ScreenStreamHost* host = nullptr;
  std::shared_ptr<SegmentWriter> writer;
  std::optional<double> lastFrame;
  std::shared_ptr<const PixelBuffer> lastPicture;
  std::optional<bool> acceptedAtTail;
  int frameNumber = 0;

  // A screen frame now, as the stream would hand it on when samples are accepted.
  void frame() {
    std::lock_guard lock(mutex);
    if (!host || !writer || !host->acceptsSamples()) return;
    appendLocked(clock->seconds());
  }
  // Frames at 30 fps for `seconds` of virtual time.
  void frames(ManualClock& manual, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 30 + 0.5); ++i) {
      frame();
      manual.advanceSeconds(1.0 / 30);
    }
  }
  // A new picture, or with `repeat` the last one again (as a still screen is filled in).
  void appendLocked(double at, bool repeat = false) {
    if (!repeat || !lastPicture) lastPicture = greyFrame(kSide, 48, 100, frameNumber++);
    (void)writer->append(frameAt(lastPicture, at, 1.0 / 30));
    lastFrame = at;
  }
};

class FakeScreenStream final : public ScreenStreamPart {
 public:
  FakeScreenStream(ScreenStreamHost& host, std::shared_ptr<FakeParts> parts) : parts_(std::move(parts)) {
    std::lock_guard lock(parts_->mutex);
    parts_->host = &host;
  }
  ~FakeScreenStream() override {
    std::lock_guard lock(parts_->mutex);
    parts_->host = nullptr;
    parts_->writer.reset();
  }

  void startMemoryPressureWatch() override { parts_->journal.add("memory.start"); }
  void stopMemoryPressureWatch() override { parts_->journal.add("memory.stop"); }
  std::expected<void, CaptureError> choose(const CaptureTarget&) override {
    parts_->journal.add("stream.choose");
    if (parts_->onChoose) parts_->onChoose();
    if (parts_->failChoice) return std::unexpected(*parts_->failChoice);
    return {};
  }
  std::expected<ScreenFilter, CaptureError> makeFilter(const CaptureTarget& target, bool) override {
    parts_->journal.add("stream.filter");
    {
      std::scoped_lock hold(parts_->mutex);
      parts_->filteredTargets.push_back(target);
    }
    if (parts_->failFilter) return std::unexpected(*parts_->failFilter);
    return parts_->filter;
  }
  std::expected<void, CaptureError> startStream(const ScreenStreamSettings&,
                                                std::shared_ptr<SegmentWriter> writer) override {
    parts_->journal.add("stream.start");
    if (parts_->onStartStream) parts_->onStartStream();
    if (parts_->failStream) return std::unexpected(*parts_->failStream);
    std::lock_guard lock(parts_->mutex);
    parts_->writer = std::move(writer);
    return {};
  }
  void startStillFrameTimer() override { parts_->journal.add("stillFrames.start"); }
  void stopStillFrameTimer() override { parts_->journal.add("stillFrames.stop"); }
  void resumeTiming() override { parts_->journal.add("stream.resumeTiming"); }
  // One interval apart up to now, as the real tail fill does.
  void fillTail() override {
    parts_->journal.add("stream.fillTail");
    std::lock_guard lock(parts_->mutex);
    parts_->acceptedAtTail = parts_->host->acceptsSamples();
    if (!*parts_->acceptedAtTail || !parts_->lastFrame || !parts_->writer) return;
    const double now = parts_->clock->seconds();
    for (double t = *parts_->lastFrame + 1.0 / 30; t <= now + 1e-9; t += 1.0 / 30)
      parts_->appendLocked(t, true);
  }
  void stopStream() override {
    parts_->journal.add("stream.stop");
    if (parts_->onStopStream) parts_->onStopStream();
  }
  Counts counts() const override { return parts_->counts; }

 private:
  std::shared_ptr<FakeParts> parts_;
};

class FakeMediaRecorder final : public MediaRecorderPart {
 public:
  explicit FakeMediaRecorder(std::shared_ptr<FakeParts> parts) : parts_(std::move(parts)) {}
  std::expected<void, CaptureError> start(bool, bool, const std::optional<std::string>&,
                                          const std::optional<std::string>&, bool) override {
    parts_->journal.add("media.start");
    if (parts_->failMedia) return std::unexpected(*parts_->failMedia);
    return {};
  }
  void pause() override { parts_->journal.add("media.pause"); }
  void resume() override { parts_->journal.add("media.resume"); }
  void setFaultHandler(std::function<void(RecordingFault::Kind)> handler) override {
    parts_->mediaFault = std::move(handler);
  }
  Output stop() override {
    parts_->journal.add("media.stop");
    if (parts_->onStopMedia) parts_->onStopMedia();
    return parts_->mediaOutput;
  }
  Output soFar() const override { return parts_->mediaOutput; }

 private:
  std::shared_ptr<FakeParts> parts_;
};

// An engine's environment over the fake parts and desktop, on the test's main queue and clock, with
// real segment writers over fake encoders.
inline CaptureEngine::Environment fakeEngineEnvironment(FakeDesktop& desktop, MainQueue& mainQueue,
                                                        ManualClock& clock,
                                                        std::shared_ptr<FakeParts> parts) {
  CaptureEngine::Environment environment;
  environment.desktop = &desktop;
  environment.mainQueue = &mainQueue;
  environment.clock = &clock;
  environment.makeScreenStream = [parts](ScreenStreamHost& host, const CaptureConfiguration&) {
    return std::make_unique<FakeScreenStream>(host, parts);
  };
  environment.makeMediaRecorder = [parts](const std::filesystem::path&) {
    return std::make_unique<FakeMediaRecorder>(parts);
  };
  environment.writer = SegmentWriter::Environment{WaitingMovieWriter::factory(), &clock, false};
  return environment;
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = makeTestFolder("capture-engine");
    parts_->clock = &clock_;
    desktop_.setScreenReadable(true);
    desktop_.setDisplays({DisplayInfo{}});
    desktop_.setPointer(PointF{10, 10});
    engine_ = makeEngine();
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(folder_);
  }

  // `adjust` changes the environment before the engine takes it.
  std::unique_ptr<CaptureEngine> makeEngine(
      const std::function<void(CaptureEngine::Environment&)>& adjust = {}) {
    auto environment = fakeEngineEnvironment(desktop_, mainQueue_, clock_, parts_);
    if (adjust) adjust(environment);
    auto engine = std::make_unique<CaptureEngine>(folder_, std::move(environment));
    engine->onStateChange = [this](CaptureState state) {
      std::lock_guard lock(statesMutex_);
      states_.push_back(state);
    };
    engine->onError = [this](const CaptureEngineError& error) {
      std::lock_guard lock(statesMutex_);
      errors_.push_back(error);
    };
    return engine;
  }

  static CaptureConfiguration configuration() {
    CaptureConfiguration c;
    c.target = CaptureTarget::display(0);
    c.fps = 30;
    c.maxDimension = 1920;
    c.recordsMetadata = false;
    return c;
  }

  std::vector<CaptureState> states() {
    std::lock_guard lock(statesMutex_);
    return states_;
  }
  std::vector<CaptureEngineError> errors() {
    std::lock_guard lock(statesMutex_);
    return errors_;
  }
  // Polls (real time) until `done` holds; virtual time does not move meanwhile.
  static bool eventually(const std::function<bool()>& done,
                         std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  void startRecording(CaptureConfiguration c = configuration()) {
    auto started = engine_->start(c);
    ASSERT_TRUE(started) << started.error().message();
  }
  std::vector<std::filesystem::path> recordingFolders() const {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) found.push_back(entry.path());
    return found;
  }

  std::filesystem::path folder_;
  ManualClock clock_;
  ManualMainQueue mainQueue_;
  FakeDesktop desktop_;
  std::shared_ptr<FakeParts> parts_ = std::make_shared<FakeParts>();
  std::mutex statesMutex_;
  std::vector<CaptureState> states_;
  std::vector<CaptureEngineError> errors_;
  std::unique_ptr<CaptureEngine> engine_;
};

}  // namespace vx::testing
