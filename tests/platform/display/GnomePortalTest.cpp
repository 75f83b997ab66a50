// The portal road on a real GNOME (scripts/test.d/gnome.sh): its offer, the pointer beside a
// display's pictures, a window sized to the window, the kept choice.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "platform/dispatch/ManualClock.h"
#include "platform/display/portal/PortalScreenGrabber.h"
#include "platform/display/portal/ScreenCastPortal.h"
#include "support/TestGnome.h"
#include "support/TestWayland.h"

namespace vx::GnomePortalTests {
namespace {

using namespace std::chrono_literals;
using testing::GnomeLock;
using testing::GnomeRemoteInput;

struct Tokens {
  std::optional<std::string> stored;
  PortalGrabOptions options() {
    return {.busAddress = std::string(testing::testGnomeBus()),
            .loadRestoreToken = [this] { return stored; },
            .saveRestoreToken = [this](const std::string& token) { stored = token; }};
  }
};

// Answers the portal's dialog on a thread of its own while `start` runs, and says whether it
// had to.
template <typename Start>
auto startAnswering(GnomeRemoteInput& input, Start start) {
  std::atomic<bool> answered = false;
  std::jthread answering([&](std::stop_token stop) {
    for (auto deadline = std::chrono::steady_clock::now() + 40s;
         !stop.stop_requested() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(50ms)) {
      if (input.dialogIsShown()) {
        answered = input.answerDialog();
        return;
      }
    }
  });
  auto result = start();
  answering.request_stop();
  answering.join();
  return std::pair{std::move(result), answered.load()};
}

// Waits (30 s at most) until the pointer's location is within a few pixels of `wanted`.
bool pointerReaches(const PortalPointer& pointer, PointF wanted) {
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    const auto at = pointer.location();
    if (at && std::abs(at->x - wanted.x) <= 3 && std::abs(at->y - wanted.y) <= 3) return true;
  }
  return false;
}

std::uint32_t rgbAt(const PixelBuffer& image, int x, int y) {
  std::uint32_t pixel = 0;
  std::memcpy(&pixel, image.bytes.data() + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + x * 4, 4);
  return pixel & 0xffffff;
}

// The top left corner of the first run of `rgb` in `image`, looked for row by row.
std::optional<PointF> findColour(const PixelBuffer& image, std::uint32_t rgb) {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, image.bytes.data() + static_cast<std::ptrdiff_t>(y) * image.bytesPerRow + x * 4, 4);
      if ((pixel & 0xffffff) == rgb) return PointF{double(x), double(y)};
    }
  }
  return std::nullopt;
}

TEST(GnomePortal, OffersMonitorsWindowsAndEveryCursorMode) {
  VX_REQUIRE_TEST_GNOME();
  const auto versions = ScreenCastPortal::probe(std::string(testing::testGnomeBus()));
  ASSERT_TRUE(versions) << versions.error().message();
  EXPECT_EQ(versions->sourceTypes, ScreenCastSourceType::monitor | ScreenCastSourceType::window);
  EXPECT_EQ(versions->cursorModes, 7u);
  EXPECT_EQ(versions->preferredCursorMode(), CursorMode::metadata);
}

TEST(GnomePortal, ADisplaysPointerComesBesideItsPicturesAndTheKeptChoiceSkipsTheDialog) {
  VX_REQUIRE_TEST_GNOME();
  GnomeLock lock;
  GnomeRemoteInput input;
  ASSERT_EQ(input.failure(), "");
  ManualClock clock;
  Tokens tokens;
  auto pointer = std::make_shared<PortalPointer>();
  auto grabber = makePortalScreenGrabber(tokens.options(), clock, pointer);
  const GrabSettings settings{
      .target = GrabTarget::area(RectF{0, 0, 1920, 1080}), .width = 960, .height = 540};
  auto [opened, answered] = startAnswering(input, [&] { return grabber->open(settings); });
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_TRUE(answered) << "the portal showed no dialog the first time";
  EXPECT_TRUE(tokens.stored);

  // mutter's pointer pictures are bigger than 256×256: offered too little room, none came at all.
  EXPECT_FALSE(pointer->isDrawnIntoPictures());
  EXPECT_FALSE(pointer->isMetadataMissing());
  for (const PointF at : {PointF{300, 200}, PointF{1500, 800}, PointF{960, 540}}) {
    input.moveTo(at.x, at.y);
    EXPECT_TRUE(pointerReaches(*pointer, at)) << "the pointer never reported " << at.x << ", " << at.y;
  }
  auto frame = (*opened)->grab();
  ASSERT_TRUE(frame);
  opened->reset();

  // The second recording takes the kept choice: no dialog.
  auto again = makePortalScreenGrabber(tokens.options(), clock, pointer);
  auto [reopened, askedAgain] = startAnswering(input, [&] { return again->open(settings); });
  ASSERT_TRUE(reopened) << reopened.error().message();
  EXPECT_FALSE(askedAgain) << "the kept choice did not skip the dialog";
  input.moveTo(700, 650);
  EXPECT_TRUE(pointerReaches(*pointer, {700, 650}));
}

TEST(GnomePortal, AChosenWindowIsSizedToTheWindowAndItsPointerIsTheWindows) {
  VX_REQUIRE_TEST_GNOME();
  if (!testing::testGnomeXDisplay() || !*testing::testGnomeXDisplay())
    GTEST_SKIP() << "GNOME's XWayland is not known";
  GnomeLock lock;
  ::setenv("XAUTHORITY", testing::testGnomeXAuthority() ? testing::testGnomeXAuthority() : "", 1);
  testing::TestWaylandWindow window(0xff20a040, 0xffe0e020, testing::testGnomeXDisplay(), 400, 300);
  ASSERT_TRUE(window.isOpen());
  window.draw(100);
  GnomeRemoteInput input;
  ASSERT_EQ(input.failure(), "");
  ManualClock clock;
  Tokens tokens;
  auto pointer = std::make_shared<PortalPointer>();
  // No time at all for the first picture on opening, as on a machine too busy to give it in time:
  // a window's size must not depend on that wait.
  auto options = tokens.options();
  options.firstPictureTimeout = 0ms;
  auto grabber = makePortalScreenGrabber(std::move(options), clock, pointer);
  auto [size, answered] = startAnswering(input, [&] { return grabber->choose(GrabTarget::chosenWindow()); });
  ASSERT_TRUE(size) << size.error().message();
  EXPECT_TRUE(answered);
  // The window and the title bar mutter draws above it (400 × 337 here); never the monitor the
  // portal names, nor the frame's shadow around it (420 × 355 with it).
  EXPECT_GE(size->width, 400);
  EXPECT_LE(size->width, 404);
  EXPECT_GE(size->height, 300);
  EXPECT_LE(size->height, 345);

  auto opened = grabber->open(
      {.target = GrabTarget::chosenWindow(), .width = int(size->width), .height = int(size->height)});
  ASSERT_TRUE(opened) << opened.error().message();
  std::optional<ScreenFrame> frame;
  for (auto deadline = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(20ms)) {
    window.draw(100);
    auto grabbed = (*opened)->grab();
    ASSERT_TRUE(grabbed);
    if (grabbed->status == FrameStatus::complete) {
      frame = std::move(*grabbed);
      break;
    }
  }
  ASSERT_TRUE(frame);
  ASSERT_EQ(frame->image->width, int(size->width));
  ASSERT_EQ(frame->image->height, int(size->height));
  // No shadow of mutter's frame (see-through, which would come out black) along any side: the
  // picture is the window's visible part.
  const auto isDark = [&](int x, int y) {
    const std::uint8_t* p =
        frame->image->bytes.data() + static_cast<std::ptrdiff_t>(y) * frame->image->bytesPerRow + x * 4;
    return p[0] + p[1] + p[2] < 3 * 24;
  };
  const int w = frame->image->width, h = frame->image->height;
  for (const auto& [x, y] : {std::pair{0, h / 2}, std::pair{w - 1, h / 2}, std::pair{w / 2, h - 1},
                             std::pair{w / 2, 0}, std::pair{2, h - 3}, std::pair{w - 3, h - 3}})
    EXPECT_FALSE(isDark(x, y)) << "black at " << x << ", " << y << " of " << w << " × " << h;

  // The pointer over the window is where it is in the window's picture.
  const auto screen = input.screen();
  ASSERT_TRUE(screen);
  const auto onScreen = findColour(*screen->image, 0x20a040);
  ASSERT_TRUE(onScreen) << "the window is not on the screen";
  const auto inFrame = findColour(*frame->image, 0x20a040);
  ASSERT_TRUE(inFrame);
  input.moveTo(onScreen->x + 30, onScreen->y + 40);
  EXPECT_TRUE(pointerReaches(*pointer, {inFrame->x + 30, inFrame->y + 40}))
      << "at " << (pointer->location() ? pointer->location()->x : -1) << ", "
      << (pointer->location() ? pointer->location()->y : -1) << " for " << inFrame->x + 30 << ", "
      << inFrame->y + 40;

  // Made narrower, the window is followed: its narrower picture stands centred on black in the
  // recording's frame, from the top down, its shape kept.
  window.resize(200, 300);
  bool followed = false;
  for (auto deadline = std::chrono::steady_clock::now() + 30s;
       !followed && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    window.draw(300);  // past the narrower window's edge: its background alone
    auto grabbed = (*opened)->grab();
    ASSERT_TRUE(grabbed);
    if (grabbed->status != FrameStatus::complete) continue;
    ASSERT_EQ(grabbed->image->width, int(size->width));
    const auto green = findColour(*grabbed->image, 0x20a040);
    followed = green && green->x > 40 && rgbAt(*grabbed->image, 5, grabbed->image->height / 2) == 0 &&
               green->y < 80 &&
               rgbAt(*grabbed->image, grabbed->image->width / 2, grabbed->image->height / 2) == 0x20a040;
  }
  EXPECT_TRUE(followed) << "the resized window was not fitted into the recording's frame";
}

}  // namespace
}  // namespace vx::GnomePortalTests
