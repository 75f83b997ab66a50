#include "platform/display/portal/PortalScreenGrabber.h"

#include <gtest/gtest.h>

#include "platform/dispatch/ManualClock.h"
#include "platform/display/portal/PortalError.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "support/TestWayland.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using testing::TestChooser;
using testing::TestWaylandWindow;

std::uint32_t rgbAt(const PixelBuffer& image, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, image.bytes.data() + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + x * 4, 4);
  return value & 0xffffff;
}

struct Tokens {
  std::optional<std::string> stored;
  PortalGrabOptions options() {
    return {.busAddress = std::string(testing::testWaylandBus()),
            .loadRestoreToken = [this] { return stored; },
            .saveRestoreToken = [this](const std::string& token) { stored = token; }};
  }
};

// Grabs until a complete frame satisfies `wanted`, for 30 s at most: a busy machine's compositor
// and portal may take more than ten to pass a picture on.
template <typename Wanted>
std::optional<ScreenFrame> grabUntil(FrameGrabber& grabber, TestWaylandWindow& window, int barX, Wanted wanted) {
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    window.draw(barX);
    auto frame = grabber.grab();
    if (!frame) return std::nullopt;
    if (frame->status == FrameStatus::complete && wanted(*frame->image)) return *frame;
  }
  return std::nullopt;
}

TEST(PortalScreenGrabber, TheMonitorScaledAndAnAreaCutFromItComeThroughAsFrames) {
  VX_REQUIRE_TEST_WAYLAND();
  testing::WaylandLock lock;
  TestWaylandWindow window(0xffcc2020, 0xff2040e0);
  ASSERT_TRUE(window.isOpen());
  ManualClock clock;
  auto pointer = std::make_shared<PortalPointer>();
  Tokens tokens;
  auto grabber = makePortalScreenGrabber(tokens.options(), clock, pointer);

  const RectF output{0, 0, double(testing::testWaylandWidth), double(testing::testWaylandHeight)};
  auto whole = grabber->open({.target = GrabTarget::area(output), .width = 640, .height = 360});
  ASSERT_TRUE(whole) << whole.error().message();
  ASSERT_TRUE(tokens.stored) << "the restore token was not kept";
  clock.set(7s);
  auto frame = grabUntil(**whole, window, 200, [](const PixelBuffer& image) {
    return image.width == 640 && rgbAt(image, 120, 180) == 0x2040e0 && rgbAt(image, 20, 180) == 0xcc2020;
  });
  ASSERT_TRUE(frame) << "the window and its bar did not come through scaled to half";
  EXPECT_EQ(frame->hostTime, 7s);
  // Once nothing new reaches the output, the grabs are idle.
  bool idle = false;
  for (auto deadline = std::chrono::steady_clock::now() + 30s; !idle && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    const auto grabbed = (*whole)->grab();
    ASSERT_TRUE(grabbed);
    idle = grabbed->status == FrameStatus::idle;
  }
  EXPECT_TRUE(idle) << "a still output still gave new frames";
  // Wlroots' portal draws the pointer into the pictures: no position comes from it.
  EXPECT_FALSE(pointer->location());
  EXPECT_TRUE(pointer->isDrawnIntoPictures());
  whole->reset();

  // The second session restores the first one's choice without asking, and crops the bar out.
  // Wlroots' portal sends a new stream's first picture only once the output changes, so the window
  // is drawn meanwhile.
  const int asked = TestChooser::timesAsked();
  auto area = [&] {
    std::jthread painter([&](std::stop_token stop) {
      for (int step = 0; !stop.stop_requested(); ++step) {
        window.draw(500 + step % 2);
        std::this_thread::sleep_for(16ms);
      }
    });
    return grabber->open({.target = GrabTarget::area(RectF{500, 100, 80, 200}), .width = 80, .height = 200});
  }();
  ASSERT_TRUE(area) << area.error().message();
  EXPECT_EQ(TestChooser::timesAsked(), asked);
  auto cropped = grabUntil(**area, window, 500, [](const PixelBuffer& image) {
    return rgbAt(image, 0, 0) == 0x2040e0 && rgbAt(image, 79, 199) == 0x2040e0;
  });
  EXPECT_TRUE(cropped) << "the area was not cut out of the monitor's stream";
}

TEST(PortalScreenGrabber, AChosenWindowIsSettledInTheDialogOnceAndWhereOnlyMonitorsAreOfferedIsTheMonitor) {
  VX_REQUIRE_TEST_WAYLAND();
  testing::WaylandLock lock;
  const auto versions = ScreenCastPortal::probe(std::string(testing::testWaylandBus()));
  ASSERT_TRUE(versions) << versions.error().message();
  // Wlroots' portal offers monitors only; the window's dialog then gives the monitor.
  ASSERT_EQ(versions->sourceTypes & ScreenCastSourceType::window, 0u)
      << "this portal offers windows: the test's expectations are the monitor fallback's";
  TestWaylandWindow window(0xffcc2020, 0xff2040e0);
  ASSERT_TRUE(window.isOpen());
  ManualClock clock;
  Tokens tokens;
  auto grabber = makePortalScreenGrabber(tokens.options(), clock, std::make_shared<PortalPointer>());
  const int asked = TestChooser::timesAsked();
  const auto size = [&] {
    std::jthread painter([&](std::stop_token stop) {
      for (int step = 0; !stop.stop_requested(); ++step) {
        window.draw(300 + step % 2);
        std::this_thread::sleep_for(16ms);
      }
    });
    return grabber->choose(GrabTarget::chosenWindow());
  }();
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_EQ(*size, (SizeF{double(testing::testWaylandWidth), double(testing::testWaylandHeight)}));
  EXPECT_EQ(TestChooser::timesAsked(), asked + 1);
  // A window's choice is not the monitor's kept one.
  EXPECT_FALSE(tokens.stored);

  // Opening takes the session the choice started: the dialog is not asked again.
  auto opened = grabber->open({.target = GrabTarget::chosenWindow(), .width = 640, .height = 360});
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(TestChooser::timesAsked(), asked + 1);
  auto frame = grabUntil(**opened, window, 200, [](const PixelBuffer& image) {
    return rgbAt(image, 120, 180) == 0x2040e0 && rgbAt(image, 20, 180) == 0xcc2020;
  });
  EXPECT_TRUE(frame) << "the window's colours did not come through the chosen window's stream";
  opened->reset();

  // On a still screen wlroots' portal sends no picture, and the monitor's size needs none.
  auto still = makePortalScreenGrabber(
      {.busAddress = std::string(testing::testWaylandBus()), .firstPictureTimeout = 100ms}, clock,
      std::make_shared<PortalPointer>());
  const auto stillSize = still->choose(GrabTarget::chosenWindow());
  ASSERT_TRUE(stillSize) << stillSize.error().message();
  EXPECT_EQ(*stillSize, *size);
}

// The screen chosen before a countdown: the dialog is asked then, and the open of the area that
// follows takes that session without asking again; a choice given up (a cancelled start) is not
// taken by a later open, which asks for its own.
TEST(PortalScreenGrabber, TheScreenChosenFirstIsTheSessionTheNextOpenTakes) {
  VX_REQUIRE_TEST_WAYLAND();
  testing::WaylandLock lock;
  TestWaylandWindow window(0xffcc2020, 0xff2040e0);
  ASSERT_TRUE(window.isOpen());
  ManualClock clock;
  // No restore token, so that every session asks the chooser.
  auto grabber = makePortalScreenGrabber({.busAddress = std::string(testing::testWaylandBus())}, clock,
                                         std::make_shared<PortalPointer>());
  // Wlroots' portal sends a new stream's first picture only once the output changes.
  std::jthread painter([&](std::stop_token stop) {
    for (int step = 0; !stop.stop_requested(); ++step) {
      window.draw(300 + step % 2);
      std::this_thread::sleep_for(16ms);
    }
  });
  const RectF output{0, 0, double(testing::testWaylandWidth), double(testing::testWaylandHeight)};
  const GrabSettings settings{.target = GrabTarget::area(output), .width = 640, .height = 360};
  const int asked = TestChooser::timesAsked();
  const auto chosen = grabber->chooseScreen();
  ASSERT_TRUE(chosen) << chosen.error().message();
  EXPECT_EQ(TestChooser::timesAsked(), asked + 1);
  auto opened = grabber->open(settings);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(TestChooser::timesAsked(), asked + 1) << "the dialog was asked again after the countdown";
  opened->reset();

  ASSERT_TRUE(grabber->chooseScreen());
  grabber->forgetChoice();
  auto again = grabber->open(settings);
  ASSERT_TRUE(again) << again.error().message();
  EXPECT_EQ(TestChooser::timesAsked(), asked + 3);
}

TEST(PortalScreenGrabber, ARefusalInThePortalIsTheGrabsError) {
  VX_REQUIRE_TEST_WAYLAND();
  testing::WaylandLock lock;
  ManualClock clock;
  auto grabber = makePortalScreenGrabber({.busAddress = std::string(testing::testWaylandBus())}, clock,
                                         std::make_shared<PortalPointer>());
  TestChooser::setRefusing(true);
  auto opened = grabber->open({.target = GrabTarget::area(RectF{0, 0, 100, 100}), .width = 100, .height = 100});
  TestChooser::setRefusing(false);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), GrabError::screenCastRefused(PortalError::refused().message()));
}

}  // namespace
}  // namespace vx
