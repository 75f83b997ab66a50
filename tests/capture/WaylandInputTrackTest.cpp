// Clicks and keys on Wayland as a recording gets them: an input device of the test's own (uinput)
// read with libinput through the Wayland desktop, each press placed where the screen stream's
// cursor metadata last put the pointer.

#include <gtest/gtest.h>

#include "capture/EventRecorder.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/display/portal/WaylandDesktop.h"
#include "platform/input/libinput/LibinputInput.h"
#include "support/FakeDesktop.h"
#include "support/SyntheticMedia.h"
#include "support/UinputDevice.h"
#include "support/HandClock.h"

namespace vx::WaylandInputTrackTests {
namespace {

using namespace std::chrono_literals;
using testing::UinputDevice;

using testing::HandClock;

TEST(WaylandInputTrack, UinputClicksAndKeysArePlacedWhereTheCursorMetadataPutThePointer) {
  UinputDevice device;
  VX_REQUIRE_UINPUT(device);
  // Only the test's device is read: a folder with a link to it alone.
  const auto folder = testing::makeTestFolder("wayland-input-devices");
  std::filesystem::create_symlink(device.node(), folder / "event0");

  // The stream's monitor lies at (100, 50) on the desktop and is the recorded area.
  const ScreenCastStreamInfo monitor{.nodeId = 1, .x = 100, .y = 50, .width = 320, .height = 240};
  auto pointer = std::make_shared<PortalPointer>();
  auto desktop = makeWaylandDesktop(
      {.xwayland = std::make_unique<FakeDesktop>(),
       .pointer = pointer,
       .hasPortal = true,
       .monitorInput = [folder](InputHandlers handlers) { return LibinputInput::monitor(std::move(handlers), folder); }});
  HandClock clock;
  ManualMainQueue main;
  EventRecorder recorder(CaptureFrame{RectF{100, 50, 320, 240}}, *desktop, main, clock);
  recorder.start();
  // libinput takes a moment to set a new device up.
  std::this_thread::sleep_for(200ms);

  const auto waitFor = [&](auto done) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(5ms)) {
      if (done(recorder.metadata(10, {320, 240}, 1, 0))) return true;
    }
    return false;
  };
  pointer->noteCursor({.visible = true, .x = 160, .y = 120}, monitor);
  clock.advance(0.5);
  device.press(BTN_LEFT, true);
  device.press(BTN_LEFT, false);
  ASSERT_TRUE(waitFor([](const RecordingMetadata& m) { return m.clicks.size() == 1; })) << "the left click did not arrive";
  pointer->noteCursor({.visible = true, .x = 80, .y = 60}, monitor);
  clock.advance(0.5);
  device.press(BTN_RIGHT, true);
  device.press(BTN_RIGHT, false);
  device.press(KEY_LEFTCTRL, true);
  device.press(KEY_A, true);
  device.press(KEY_A, false);
  device.press(KEY_LEFTCTRL, false);
  ASSERT_TRUE(waitFor([](const RecordingMetadata& m) { return m.clicks.size() == 2 && m.keystrokes.size() == 1; }))
      << "the right click and Ctrl+A did not arrive";
  const RecordingMetadata events = recorder.metadata(10, {320, 240}, 1, 0);
  recorder.stop();

  EXPECT_DOUBLE_EQ(events.clicks[0].t, 0.5);
  EXPECT_EQ(events.clicks[0].button, MouseButton::left);
  EXPECT_EQ(events.clicks[0].position, (UnitPoint2{0.5, 0.5}));
  EXPECT_TRUE(events.clicks[0].isPlaced);
  EXPECT_DOUBLE_EQ(events.clicks[1].t, 1.0);
  EXPECT_EQ(events.clicks[1].button, MouseButton::right);
  EXPECT_EQ(events.clicks[1].position, (UnitPoint2{0.25, 0.25}));
  EXPECT_DOUBLE_EQ(events.keystrokes[0].t, 1.0);
  EXPECT_TRUE(events.keystrokes[0].isShortcut);
}

}  // namespace
}  // namespace vx::WaylandInputTrackTests
