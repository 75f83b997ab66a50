#include "platform/display/portal/ScreenCastPortal.h"

#include <gtest/gtest.h>

#include "platform/dispatch/ManualClock.h"
#include "platform/media/pipewire/PipeWireStream.h"
#include "support/TestWayland.h"

namespace vx::ScreenCastPortalTests {
namespace {

using namespace std::chrono_literals;
using testing::TestChooser;
using testing::TestWaylandWindow;

std::uint32_t pixelAt(const PixelBuffer& image, int x, int y) {
  std::uint32_t value = 0;
  std::memcpy(&value, image.bytes.data() + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + x * 4, 4);
  return value;
}

std::optional<std::string> testBus() { return std::string(testing::testWaylandBus()); }

TEST(ScreenCastPortal, ProbeReportsWhatTheWlrootsPortalOffers) {
  VX_REQUIRE_TEST_WAYLAND();
  auto versions = ScreenCastPortal::probe(testBus());
  ASSERT_TRUE(versions) << versions.error().message();
  EXPECT_GE(versions->screenCast, 4u);
  EXPECT_TRUE(versions->sourceTypes & ScreenCastSourceType::monitor);
  // wlroots' portal draws the pointer into the pictures or leaves it out; it sends no metadata.
  EXPECT_TRUE(versions->offers(CursorMode::embedded));
  EXPECT_FALSE(versions->offers(CursorMode::metadata));
  EXPECT_EQ(versions->preferredCursorMode(), CursorMode::embedded);
  EXPECT_EQ(versions->globalShortcuts, 0u);
}

TEST(ScreenCastPortal, ASessionStreamsTheOutputWithOurWindowAndItsMovingBar) {
  VX_REQUIRE_TEST_WAYLAND();
  testing::WaylandLock lock;
  TestWaylandWindow window(0xffcc2020, 0xff2040e0);
  ASSERT_TRUE(window.isOpen());
  window.draw(100);

  auto session = ScreenCastPortal::start({}, testBus());
  ASSERT_TRUE(session) << session.error().message();
  EXPECT_EQ((*session)->cursorMode(), CursorMode::embedded);
  EXPECT_EQ((*session)->stream().width, testing::testWaylandWidth);
  EXPECT_EQ((*session)->stream().height, testing::testWaylandHeight);
  // wlroots' portal names the monitor's stream a window's.
  EXPECT_EQ((*session)->stream().sourceType, ScreenCastSourceType::monitor);
  auto fd = (*session)->openPipeWireRemote();
  ASSERT_TRUE(fd) << fd.error().message();
  ManualClock clock;
  auto stream = PipeWireStream::open({.fd = *fd, .nodeId = (*session)->stream().nodeId}, clock);
  ASSERT_TRUE(stream) << stream.error().message();

  // Until the window is on the output with its bar where it is drawn. Drawing before the window is
  // mapped and shown is lost, and wlroots' portal sends a stream's first picture only once the
  // output changes, so the bar is drawn again while waiting (30 s at most, for a busy machine).
  auto barAt = [&](int x) {
    for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(10ms)) {
      window.draw(x);
      auto picture = (*stream)->latestPicture();
      if (picture && picture->image->width == testing::testWaylandWidth &&
          (pixelAt(*picture->image, x + 40, 360) & 0xffffff) == 0x2040e0 &&
          (pixelAt(*picture->image, x - 20, 360) & 0xffffff) == 0xcc2020 &&
          (pixelAt(*picture->image, x + 100, 360) & 0xffffff) == 0xcc2020)
        return picture->sequence;
    }
    return std::uint64_t{0};
  };
  const auto first = barAt(100);
  ASSERT_NE(first, 0u) << "the window's colours did not come through";
  const auto moved = barAt(600);
  ASSERT_NE(moved, 0u) << "the bar's move did not come through";
  EXPECT_GT(moved, first);
}

TEST(ScreenCastPortal, TheRestoreTokenSkipsTheChooserTheSecondTime) {
  VX_REQUIRE_TEST_WAYLAND();
  testing::WaylandLock lock;
  const int askedBefore = TestChooser::timesAsked();
  auto first = ScreenCastPortal::start({}, testBus());
  ASSERT_TRUE(first) << first.error().message();
  ASSERT_TRUE((*first)->restoreToken()) << "the portal kept no restore token";
  EXPECT_EQ(TestChooser::timesAsked(), askedBefore + 1);
  const std::string token = *(*first)->restoreToken();
  first->reset();

  auto second = ScreenCastPortal::start({.restoreToken = token}, testBus());
  ASSERT_TRUE(second) << second.error().message();
  EXPECT_EQ(TestChooser::timesAsked(), askedBefore + 1) << "the chooser was asked again";
  EXPECT_NE((*second)->stream().nodeId, 0u);
  EXPECT_TRUE((*second)->restoreToken());
}

TEST(ScreenCastPortal, ARefusalAndAMissingPortalAreClearErrors) {
  VX_REQUIRE_TEST_WAYLAND();
  {
    testing::WaylandLock lock;
    TestChooser::setRefusing(true);
    auto refused = ScreenCastPortal::start({}, testBus());
    TestChooser::setRefusing(false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), PortalError::refused());
    EXPECT_EQ(refused.error().message(), "Screen recording was not allowed in the desktop's sharing dialog.");
  }

  testing::EmptyTestBus empty;
  ASSERT_FALSE(empty.address().empty());
  auto missing = ScreenCastPortal::start({}, empty.address());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), PortalError::portalMissing());
  EXPECT_EQ(ScreenCastPortal::probe(empty.address()).error(), PortalError::portalMissing());

  auto noBus = ScreenCastPortal::probe(std::string("unix:path=/nonexistent/bus"));
  ASSERT_FALSE(noBus);
  EXPECT_EQ(noBus.error(), PortalError::busUnavailable());
}

}  // namespace
}  // namespace vx::ScreenCastPortalTests
