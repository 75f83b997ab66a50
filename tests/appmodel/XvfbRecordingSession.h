#pragma once
// A model with a real capture engine on an X server of the session's own (nothing else draws there
// or moves its pointer) and the tests' sound server, every permission granted, and a window that
// changes colour under a moving pointer, with clicks, while it records.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "AppModelFixtures.h"
#include "appmodel/AppModel.h"
#include "appmodel/AppModelServices.h"
#include "appmodel/Messages.h"
#include "appmodel/ProjectSaver.h"
#include "appmodel/RecordingRoad.h"
#include "appmodel/SensitiveScanJob.h"
#include "appmodel/SettingsStore.h"
#include "capture/SystemCaptureEnvironment.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/dispatch/PSIMemoryPressure.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::testing {

class XvfbRecordingSession {
 public:
  // Starts the server and opens its desktop; a test calls VX_REQUIRE_TEST_DISPLAY() and
  // VX_REQUIRE_XVFB() before it makes one.
  explicit XvfbRecordingSession(const std::string& name) : home(name) {
    if (!server.ready()) {
      ADD_FAILURE() << server.error();
      return;
    }
    auto opened = openX11Desktop(server.display());
    if (!opened) {
      ADD_FAILURE() << opened.error().message();
      return;
    }
    desktop = std::move(*opened);
    grabber = makeX11ScreenGrabber(server.display());
    media = MediaRecorder::systemPlatform();
  }

  // The model over the session's engine; `configure` may change the services first.
  AppModel& makeModel(const std::function<void(AppModelServices&)>& configure = {}) {
    AppModelServices services;
    services.mainQueue = &mainQueue;
    services.settings = &settings;
    services.saver = &saver;
    // The engine's default folder: the recordings folder of the scratch home.
    services.capture = std::make_unique<CaptureEngine>(
        std::nullopt, systemCaptureEnvironment(*desktop, mainQueue, *grabber, memoryPressure, media));
    services.permissionStatus = [](Permission) { return PermissionStatus::granted; };
    if (configure) configure(services);
    model = std::make_unique<AppModel>(std::move(services));
    return *model;
  }

  // Records the first display for `length` while the window changes; whether the recording
  // started and was stopped and built (the model's message, if any, tells why not). `onRecording`
  // runs once, as soon as the engine reports that it records.
  bool record(std::chrono::milliseconds length, const std::function<void()>& onRecording = {}) {
    using namespace std::chrono_literals;
    const auto displays = desktop->displays();
    if (!displays || displays->empty()) return false;
    const xcb_window_t window =
        x.createWindow({.netTitle = "Recording road", .x = 100, .y = 100, .width = 600, .height = 400});
    x.movePointer(200, 200);
    model->recordingRoad().beginRecording(CaptureTarget::display(displays->front().id));
    if (!mainQueue.runUntil(
            [&] {
              return model->recordingRoad().captureState.get() == CaptureState::recording() ||
                     model->messages().errorMessage.get();
            },
            60s) ||
        model->messages().errorMessage.get()) {
      return false;
    }
    if (onRecording) onRecording();
    workingFolder = model->recordingRoad().capture()->recordingFolder();
    const auto begin = std::chrono::steady_clock::now();
    for (int step = 0; std::chrono::steady_clock::now() - begin < length; ++step) {
      const std::uint32_t colour = (step % 2) ? 0x00ff4020u : 0x002040ffu;
      xcb_change_window_attributes(x.get(), window, XCB_CW_BACK_PIXEL, &colour);
      xcb_clear_area(x.get(), 0, window, 0, 0, 0, 0);
      x.movePointer(static_cast<std::int16_t>(150 + (step * 37) % 500),
                    static_cast<std::int16_t>(150 + (step * 23) % 300));
      if (step % 8 == 4) {
        x.button(1, true);
        x.button(1, false);
      }
      x.sync();
      mainQueue.runUntil([] { return false; }, 100ms);
    }
    bool stopped = false;
    model->recordingRoad().stopRecording([&] { stopped = true; });
    const bool built = mainQueue.runUntil([&] { return stopped; }, 180s);
    x.destroyWindow(window);
    return built && !model->messages().errorMessage.get();
  }

  // Runs the model's scan for sensitive info, started before, to its end; whether it ended within
  // `limit`. A scan that is the first to store the installation's key in the test keyring waits for
  // its notice about the keyring to be answered: it is answered as the person reading it would.
  bool finishScan(std::chrono::seconds limit) {
    return mainQueue.runUntil(
        [&] {
          if (model->messages().notice.get() == std::optional<Notice>(SensitiveScanJob::keyringReason()))
            model->messages().notice.set(std::nullopt);
          return !model->sensitiveScan().redactionTask.get();
        },
        limit);
  }

  ~XvfbRecordingSession() {
    model.reset();
    mainQueue.runPending();
  }

  PrivateXServer server{1920, 1080};
  TestXClient x{server.display()};
  ScratchHome home;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<ScreenGrabber> grabber;
  PSIMemoryPressure memoryPressure;
  ManualMainQueue mainQueue;
  MediaRecorder::Platform media;
  MemorySettingsStore settings;
  ProjectSaver saver;
  // The working folder of the last recording.
  std::optional<std::filesystem::path> workingFolder;
  std::unique_ptr<AppModel> model;
};

}  // namespace vx::testing
