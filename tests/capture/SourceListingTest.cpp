#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "capture/SourceListing.h"
#include "platform/display/WindowProtectionMark.h"
#include "platform/display/x11/X11Desktop.h"
#include "support/FakeDesktop.h"
#include "support/TestXServer.h"

namespace vx::SourceListingTests {
namespace {


WindowInfo window(std::uint32_t id, std::optional<std::string> title, RectF frame) {
  WindowInfo w;
  w.id = id;
  w.title = std::move(title);
  w.frame = frame;
  w.applicationID = "Editor";
  w.applicationName = "Editor";
  w.processID = 900;
  w.isOnScreen = true;
  return w;
}

TEST(SourceListing, DisplaysThenOfferedWindowsInTheDesktopsOrder) {
  FakeDesktop desktop;
  desktop.setDisplays({{.id = 69, .name = "DP-1", .frame = {0, 0, 2560, 1440}, .isMain = false},
                       {.id = 67, .name = "eDP-1", .frame = {2560, 0, 1512, 982}, .isMain = true}});
  WindowInfo own = window(3, "Vexmara", {0, 0, 800, 600});
  own.isProtected = true;
  WindowInfo ownerless = window(4, "Scratch", {0, 0, 400, 300});
  ownerless.applicationID.reset();
  ownerless.applicationName.reset();
  ownerless.processID.reset();
  WindowInfo minimised = window(5, "Minimised", {0, 0, 800, 600});
  minimised.isOnScreen = false;
  desktop.setWindows({
      window(1, "Narrow", {0, 0, 120, 400}),
      window(2, "Just big enough", {10, 10, 121, 121}),
      own,
      ownerless,
      minimised,
      window(6, std::nullopt, {0, 0, 800, 600}),
      window(7, "", {0, 0, 800, 600}),
      window(8, "Fractional", {0.5, 0.5, 300.7, 200.2}),
      window(9, "Short", {0, 0, 400, 120}),
  });

  const auto sources = SourceListing::availableSources(desktop, SourceListing::OwnWindows::leftOut);
  ASSERT_TRUE(sources) << sources.error().message();
  const std::vector<CaptureSource> expected = {
      {"display-69",
       CaptureSource::Kind::display,
       "Display 69",
       "2560 \u00d7 1440",
       {2560, 1440},
       CaptureTarget::display(69)},
      {"display-67",
       CaptureSource::Kind::display,
       "Main Display",
       "1512 \u00d7 982",
       {1512, 982},
       CaptureTarget::display(67)},
      {"window-2",
       CaptureSource::Kind::window,
       "Just big enough",
       "Editor",
       {121, 121},
       CaptureTarget::window(2)},
      {"window-4",
       CaptureSource::Kind::window,
       "Scratch",
       std::nullopt,
       {400, 300},
       CaptureTarget::window(4)},
      {"window-8", CaptureSource::Kind::window, "Fractional", "Editor", {300, 200}, CaptureTarget::window(8)},
  };
  EXPECT_EQ(*sources, expected);
}

TEST(SourceListing, NoScreenAccessFailsBeforeAnyQueryAndDesktopErrorsPassUnchanged) {
  FakeDesktop desktop;
  desktop.setScreenReadable(false);
  auto sources = SourceListing::availableSources(desktop, SourceListing::OwnWindows::leftOut);
  ASSERT_FALSE(sources);
  EXPECT_EQ(sources.error(), SourceListingError(CaptureError::permissionDenied()));
  EXPECT_EQ(sources.error().message(), "Vexmara needs Screen Recording permission to capture your screen.");
  EXPECT_EQ(desktop.listingCalls(), 0u);

  desktop.setScreenReadable(true);
  desktop.failListings(DesktopError::connectionLost());
  sources = SourceListing::availableSources(desktop, SourceListing::OwnWindows::leftOut);
  ASSERT_FALSE(sources);
  EXPECT_EQ(sources.error(), SourceListingError(DesktopError::connectionLost()));

  desktop.failListings(std::nullopt);
  sources = SourceListing::availableSources(desktop, SourceListing::OwnWindows::leftOut);
  ASSERT_TRUE(sources);
  EXPECT_TRUE(sources->empty());
}

TEST(SourceListing, ListsTheTestServersDisplayAndWindows) {
  VX_REQUIRE_TEST_DISPLAY();
  testing::XServerLock lock;
  testing::TestXClient x;
  const auto own = static_cast<std::uint32_t>(::getpid());
  const auto listed =
      x.createWindow({.netTitle = "Listed", .wmClass = "Notes", .pid = own, .width = 121, .height = 121});
  const auto narrow = x.createWindow({.netTitle = "Narrow", .wmClass = "Notes", .width = 120, .height = 400});
  const auto mine =
      x.createWindow({.netTitle = "Ours", .wmClass = "Vexmara", .pid = own, .width = 300, .height = 300});
  const auto untitled = x.createWindow({.wmClass = "Notes", .width = 300, .height = 300});
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {listed, narrow, mine, untitled});
  // Our windows are known by their mark, not by a process id that any window can claim.
  ASSERT_TRUE(WindowProtectionMark::mark(mine, std::string(testing::testDisplay())));

  auto desktop = openX11Desktop(testing::testDisplay());
  ASSERT_TRUE(desktop) << desktop.error().message();
  const auto displays = (*desktop)->displays();
  ASSERT_TRUE(displays && displays->size() == 1);
  const std::uint32_t displayID = displays->front().id;

  const auto sources = SourceListing::availableSources(**desktop, SourceListing::OwnWindows::leftOut);
  ASSERT_TRUE(sources) << sources.error().message();
  const std::vector<CaptureSource> expected = {
      {"display-" + std::to_string(displayID),
       CaptureSource::Kind::display,
       "Main Display",
       "1920 \u00d7 1080",
       {1920, 1080},
       CaptureTarget::display(displayID)},
      {"window-" + std::to_string(listed),
       CaptureSource::Kind::window,
       "Listed",
       "Notes",
       {121, 121},
       CaptureTarget::window(listed)},
  };
  EXPECT_EQ(*sources, expected);

  const auto withOwn = SourceListing::availableSources(**desktop, SourceListing::OwnWindows::offered);
  ASSERT_TRUE(withOwn);
  EXPECT_TRUE(std::ranges::any_of(*withOwn, [&](const CaptureSource& source) {
    return source.id == "window-" + std::to_string(mine);
  }));
}

}  // namespace
}  // namespace vx::SourceListingTests

namespace vx {
namespace {

// The environment variable `name` set to `value` (absent: unset) while this lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* before = std::getenv(name)) before_ = before;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (before_)
      ::setenv(name_, before_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> before_;
};

// KDE's XWayland refuses to show its root window to a client (KWin draws nothing there), which
// the X11 road takes for a screen it may not read; a Wayland session reads the screen through the
// portal, so its display is listed once the portal answers.
TEST(SourceListing, OnKdesWaylandTheDisplayIsListedThroughThePortal) {
  // The tests' KDE desktop (scripts/test.d/kde.sh).
  const char* kdeBus = std::getenv("VEXMARA_TEST_KDE_BUS");
  const char* kdeXDisplay = std::getenv("VEXMARA_TEST_KDE_X_DISPLAY");
  if (!kdeBus || !kdeXDisplay || !*kdeXDisplay)
    GTEST_SKIP() << "VEXMARA_TEST_KDE_BUS is not set: no test KDE desktop with its portal and XWayland "
                    "(scripts/test starts one where kwin_wayland is installed)";
  const ScopedVariable display("DISPLAY", kdeXDisplay);
  const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", kdeBus);
  const ScopedVariable capture("VEXMARA_CAPTURE", "portal");
  const auto sources = SourceListing::availableSources();
  ASSERT_TRUE(sources) << sources.error().message();
  ASSERT_FALSE(sources->empty());
  EXPECT_EQ(sources->front().kind, CaptureSource::Kind::display);
  EXPECT_EQ(sources->front().size, (Size2{1920, 1080}));
}

}  // namespace
}  // namespace vx
