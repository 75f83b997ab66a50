// The own-window mark: set through the display by window id, read back in the window list, and
// left out of filtered grabs, whatever process id a window claims.

#include "platform/display/WindowProtectionMark.h"

#include <gtest/gtest.h>
#include <xcb/shape.h>

#include "platform/display/ScreenGrabber.h"
#include "platform/display/x11/X11Desktop.h"
#include "platform/display/x11/X11ScreenGrabber.h"
#include "platform/display/x11/XcbConnection.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx {
// Named, so that a unity batch with the grabber's tests keeps both colour sets apart.
namespace protection_mark_test {

constexpr std::uint32_t red = 0xff0000, blue = 0x0000ff;

void fill(testing::TestXClient& x, xcb_window_t window, std::uint32_t rgb, std::uint16_t width,
          std::uint16_t height) {
  const xcb_gcontext_t gc = xcb_generate_id(x.get());
  xcb_create_gc(x.get(), gc, window, XCB_GC_FOREGROUND, &rgb);
  const xcb_rectangle_t rect{0, 0, width, height};
  xcb_poly_fill_rectangle(x.get(), window, gc, 1, &rect);
  xcb_free_gc(x.get(), gc);
  x.sync();
}

std::array<std::uint8_t, 3> rgbAt(const PixelBuffer& image, int px, int py) {
  const std::uint8_t* p = image.bytes.data() + static_cast<std::size_t>(py) * image.bytesPerRow + px * 4;
  return {p[2], p[1], p[0]};
}

TEST(WindowProtectionMark, MarkedWindowsAreListedAsOursAndLeftOutOfFilteredGrabs) {
  VX_REQUIRE_XVFB();
  testing::PrivateXServer server(640, 480);
  ASSERT_TRUE(server.ready()) << server.error();
  testing::TestXClient x(server.display());
  auto grabber = makeX11ScreenGrabber(std::string(server.display()));
  auto withoutOurs = grabber->open({.target = GrabTarget::area({0, 0, 100, 100}, {.excludesProtected = true}),
                                    .width = 100,
                                    .height = 100});
  auto everything =
      grabber->open({.target = GrabTarget::area({0, 0, 100, 100}), .width = 100, .height = 100});
  ASSERT_TRUE(withoutOurs && everything);

  // Below: a window that claims some process id; on top: our marked one.
  const xcb_window_t below = x.createWindow({.netTitle = "Below", .pid = 4242, .width = 100, .height = 100});
  fill(x, below, blue, 100, 100);
  const xcb_window_t ours = x.createWindow({.netTitle = "Ours", .x = 20, .y = 20, .width = 40, .height = 40});
  ASSERT_TRUE(WindowProtectionMark::mark(ours, std::string(server.display())));
  fill(x, ours, red, 40, 40);
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {below, ours});

  auto desktop = openX11Desktop(std::string(server.display()));
  ASSERT_TRUE(desktop);
  const auto windows = (*desktop)->windows();
  ASSERT_TRUE(windows && windows->size() == 2u);
  for (const WindowInfo& window : *windows) EXPECT_EQ(window.isProtected, window.id == ours) << window.id;

  const auto all = (*everything)->grab();
  ASSERT_TRUE(all && all->image);
  EXPECT_EQ(rgbAt(*all->image, 30, 30), (std::array<std::uint8_t, 3>{0xff, 0, 0}));
  const auto filtered = (*withoutOurs)->grab();
  ASSERT_TRUE(filtered && filtered->image);
  EXPECT_EQ(rgbAt(*filtered->image, 30, 30), (std::array<std::uint8_t, 3>{0, 0, 0xff}));

  // A window that has gone cannot be marked.
  x.destroyWindow(ours);
  EXPECT_FALSE(WindowProtectionMark::mark(ours, std::string(server.display())));
  EXPECT_FALSE(WindowProtectionMark::mark(1, std::string(":999")));
}

// Our panel covers the whole screen and draws only in its shape (the countdown's circle), over a
// desktop of one colour: the filtered grab shows that colour everywhere, the first time already.
TEST(WindowProtectionMark, AShapedPanelOverTheWholeScreenShowsTheDesktopsColourInItsPlace) {
  VX_REQUIRE_XVFB();
  testing::PrivateXServer server(640, 480);
  ASSERT_TRUE(server.ready()) << server.error();
  testing::TestXClient x(server.display());
  const std::uint32_t desktop[] = {0x00d0a040};
  xcb_change_window_attributes(x.get(), x.root(), XCB_CW_BACK_PIXEL, desktop);
  xcb_clear_area(x.get(), 0, x.root(), 0, 0, 0, 0);
  const xcb_window_t panel =
      x.createWindow({.netTitle = "Countdown", .width = 640, .height = 480, .mapped = false});
  ASSERT_TRUE(WindowProtectionMark::mark(panel, std::string(server.display())));
  const xcb_rectangle_t circle{250, 170, 140, 140};
  xcb_shape_rectangles(x.get(), XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, panel, 0,
                       0, 1, &circle);
  xcb_map_window(x.get(), panel);
  fill(x, panel, 0x202020, 640, 480);

  auto grabber = makeX11ScreenGrabber(std::string(server.display()));
  auto withoutOurs =
      grabber->open({.target = GrabTarget::area({200, 120, 240, 240}, {.excludesProtected = true}),
                     .width = 240,
                     .height = 240});
  ASSERT_TRUE(withoutOurs);
  const auto frame = (*withoutOurs)->grab();
  ASSERT_TRUE(frame && frame->image);
  const std::array<std::uint8_t, 3> colour{0xd0, 0xa0, 0x40};
  EXPECT_EQ(rgbAt(*frame->image, 5, 5), colour);
  EXPECT_EQ(rgbAt(*frame->image, 120, 120), colour) << "where the panel's circle lies";
}

// What the screen itself shows at (px, py): the root's picture, as a person sees it, not a window's own.
std::array<std::uint8_t, 3> onScreen(testing::TestXClient& x, int px, int py) {
  XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
      x.get(),
      xcb_get_image(x.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), static_cast<std::int16_t>(px),
                    static_cast<std::int16_t>(py), 1, 1, ~0u),
      nullptr));
  if (!image || xcb_get_image_data_length(image.get()) < 4) return {};
  const std::uint8_t* p = xcb_get_image_data(image.get());
  return {p[2], p[1], p[0]};
}

// A recording of an area that leaves our windows out composes the screen from each window's own
// picture, which asks the server to keep those pictures for the time it runs. Windows shown while it
// runs and after it has ended (a sheet, an alert, the ready sheet over the editor) must reach the
// screen, not only their own pictures.
TEST(WindowProtectionMark, WindowsShownDuringAndAfterAFilteredRecordingReachTheScreen) {
  VX_REQUIRE_XVFB();
  testing::PrivateXServer server(640, 480);
  ASSERT_TRUE(server.ready()) << server.error();
  testing::TestXClient x(server.display());
  const xcb_window_t before = x.createWindow({.netTitle = "Editor", .width = 300, .height = 200});
  fill(x, before, blue, 300, 200);
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {before});
  const std::array<std::uint8_t, 3> shownBlue{0, 0, 0xff}, shownRed{0xff, 0, 0}, shownGreen{0, 0xff, 0};
  {
    auto grabber = makeX11ScreenGrabber(std::string(server.display()));
    auto recording =
        grabber->open({.target = GrabTarget::area({0, 0, 640, 480}, {.excludesProtected = true}),
                       .width = 320,
                       .height = 240});
    ASSERT_TRUE(recording);
    ASSERT_TRUE((*recording)->grab());
    const xcb_window_t during = x.createWindow({.netTitle = "Sheet", .x = 340, .y = 20, .width = 200, .height = 100});
    ASSERT_TRUE(WindowProtectionMark::mark(during, std::string(server.display())));
    fill(x, during, red, 200, 100);
    ASSERT_TRUE((*recording)->grab());
    EXPECT_EQ(onScreen(x, 400, 50), shownRed) << "a window shown while recording";
    EXPECT_EQ(onScreen(x, 100, 100), shownBlue);
  }
  x.sync();
  EXPECT_EQ(onScreen(x, 100, 100), shownBlue) << "a window that was there through the recording";
  EXPECT_EQ(onScreen(x, 400, 50), shownRed) << "a window shown while recording, after it";
  const xcb_window_t after = x.createWindow({.netTitle = "Alert", .x = 100, .y = 260, .width = 200, .height = 100});
  fill(x, after, 0x00ff00, 200, 100);
  EXPECT_EQ(onScreen(x, 150, 300), shownGreen) << "a window shown after the recording";
}

}  // namespace protection_mark_test
}  // namespace vx
