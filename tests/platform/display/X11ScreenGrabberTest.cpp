// Screen grabbing on an X server of the suite's own, where no other test's windows come and go:
// pixels of windows drawn in known colours, damage telling a changed picture from an idle one, one
// window followed by itself, and filtered display areas.
#include "platform/display/x11/X11ScreenGrabber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "platform/dispatch/ManualClock.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx {
namespace {

using testing::TestWindow;
using testing::TestXClient;

constexpr std::uint32_t red = 0xff0000, green = 0x00ff00, blue = 0x0000ff, white = 0xffffff;

// BGRA of an 0xRRGGBB colour, opaque.
std::array<std::uint8_t, 4> bgra(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb & 0xff), static_cast<std::uint8_t>((rgb >> 8) & 0xff),
          static_cast<std::uint8_t>((rgb >> 16) & 0xff), 255};
}

std::array<std::uint8_t, 4> pixelAt(const PixelBuffer& image, int x, int y) {
  const std::uint8_t* p = image.bytes.data() + static_cast<std::size_t>(y) * image.bytesPerRow + x * 4;
  return {p[0], p[1], p[2], p[3]};
}

class X11ScreenGrabberTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (testing::xvfbProgram()) server_ = std::make_unique<testing::PrivateXServer>(1920, 1080);
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server_->ready()) << server_->error();
    x_.emplace(server_->display());
    grabber_ = makeX11ScreenGrabber(server_->display(), clock_);
  }

  // A mapped window filled with `rgb`.
  xcb_window_t window(TestWindow spec, std::uint32_t rgb) {
    const xcb_window_t made = x_->createWindow(spec);
    fill(made, rgb, 0, 0, spec.width, spec.height);
    return made;
  }
  void fill(xcb_window_t window, std::uint32_t rgb, std::int16_t left, std::int16_t top, std::uint16_t width,
            std::uint16_t height) {
    const xcb_gcontext_t gc = xcb_generate_id(x_->get());
    xcb_create_gc(x_->get(), gc, window, XCB_GC_FOREGROUND, &rgb);
    const xcb_rectangle_t rect{left, top, width, height};
    xcb_poly_fill_rectangle(x_->get(), window, gc, 1, &rect);
    xcb_free_gc(x_->get(), gc);
    x_->sync();
  }

  std::unique_ptr<FrameGrabber> open(GrabTarget target, int width, int height) {
    auto opened = grabber_->open({.target = std::move(target), .width = width, .height = height});
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message());
    return opened ? std::move(*opened) : nullptr;
  }

  ScreenFrame grab(FrameGrabber& grabber) {
    auto frame = grabber.grab();
    EXPECT_TRUE(frame) << (frame ? "" : frame.error().message());
    return frame ? *frame : ScreenFrame{};
  }

  static inline std::unique_ptr<testing::PrivateXServer> server_;
  // Connected in SetUp, once the server is known to run.
  std::optional<TestXClient> x_;
  ManualClock clock_;
  std::unique_ptr<ScreenGrabber> grabber_;
};

TEST_F(X11ScreenGrabberTest, GrabsTheColoursOfAnAreaStampedOnTheClock) {
  const auto drawn = window({.x = 100, .y = 100, .width = 200, .height = 100}, red);
  fill(drawn, blue, 100, 0, 100, 100);
  auto grabber = open(GrabTarget::area({100, 100, 200, 100}), 200, 100);
  ASSERT_TRUE(grabber);
  const ScreenFrame frame = grab(*grabber);
  ASSERT_EQ(frame.status, FrameStatus::complete);
  ASSERT_TRUE(frame.image);
  EXPECT_EQ(frame.image->width, 200);
  EXPECT_EQ(frame.image->height, 100);
  EXPECT_EQ(frame.hostTime, clock_.now());
  EXPECT_EQ(pixelAt(*frame.image, 0, 0), bgra(red));
  EXPECT_EQ(pixelAt(*frame.image, 99, 99), bgra(red));
  EXPECT_EQ(pixelAt(*frame.image, 100, 0), bgra(blue));
  EXPECT_EQ(pixelAt(*frame.image, 199, 99), bgra(blue));
  x_->destroyWindow(drawn);
}

TEST_F(X11ScreenGrabberTest, DamageTellsAChangedFrameFromAnIdleOne) {
  const auto drawn = window({.x = 300, .y = 300, .width = 64, .height = 64}, green);
  auto grabber = open(GrabTarget::area({300, 300, 64, 64}), 64, 64);
  ASSERT_TRUE(grabber);
  EXPECT_EQ(grab(*grabber).status, FrameStatus::complete);
  EXPECT_EQ(grab(*grabber).status, FrameStatus::idle);
  EXPECT_EQ(grab(*grabber).status, FrameStatus::idle);

  fill(drawn, white, 10, 10, 4, 4);
  const ScreenFrame changed = grab(*grabber);
  ASSERT_EQ(changed.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*changed.image, 11, 11), bgra(white));
  EXPECT_EQ(pixelAt(*changed.image, 30, 30), bgra(green));
  EXPECT_EQ(grab(*grabber).status, FrameStatus::idle);
  x_->destroyWindow(drawn);
}

TEST_F(X11ScreenGrabberTest, AWindowCaptureShowsTheWindowAloneWhereverItGoes) {
  const auto followed = window({.x = 500, .y = 200, .width = 120, .height = 80}, green);
  auto grabber = open(GrabTarget::window(followed), 120, 80);
  ASSERT_TRUE(grabber);
  // Another window on top of it does not show.
  const auto cover = window({.x = 520, .y = 210, .width = 50, .height = 50}, red);
  const ScreenFrame covered = grab(*grabber);
  ASSERT_EQ(covered.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*covered.image, 30, 20), bgra(green));
  EXPECT_EQ(grab(*grabber).status, FrameStatus::idle);

  const std::uint32_t position[] = {900, 600};
  xcb_configure_window(x_->get(), followed, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
  fill(followed, blue, 0, 0, 10, 10);
  const ScreenFrame moved = grab(*grabber);
  ASSERT_EQ(moved.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*moved.image, 5, 5), bgra(blue));
  EXPECT_EQ(pixelAt(*moved.image, 60, 40), bgra(green));

  // Unmapped it shows nothing; gone, the grab fails.
  xcb_unmap_window(x_->get(), followed);
  x_->sync();
  EXPECT_EQ(grab(*grabber).status, FrameStatus::blank);
  x_->destroyWindow(followed);
  const auto gone = grabber->grab();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), GrabError::targetGone());
  x_->destroyWindow(cover);
}

TEST_F(X11ScreenGrabberTest, OpeningAWindowThatIsNotThereFails) {
  const auto made = x_->createWindow({});
  x_->destroyWindow(made);
  const auto opened = grabber_->open({.target = GrabTarget::window(made), .width = 64, .height = 64});
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), GrabError::targetGone());
}

TEST_F(X11ScreenGrabberTest, FilteredAreasLeaveOutOneProcessOrShowOnlyOneApplication) {
  // Opened first: a window keeps what is drawn into it while covered only once it is redirected,
  // and these windows, unlike real clients, do not redraw when asked to.
  auto plain = open(GrabTarget::area({700, 500, 100, 100}), 100, 100);
  auto withoutOwn = open(GrabTarget::area({700, 500, 100, 100}, {.excludedProcesses = {1002}}), 100, 100);
  auto onlyOwn = open(GrabTarget::area({700, 500, 100, 100}, {.onlyApplication = "Own"}), 100, 100);
  ASSERT_TRUE(plain && withoutOwn && onlyOwn);
  const auto below =
      window({.wmClass = "Below", .pid = 1001, .x = 700, .y = 500, .width = 100, .height = 100}, blue);
  const auto own =
      window({.wmClass = "Own", .pid = 1002, .x = 720, .y = 520, .width = 40, .height = 40}, red);

  const ScreenFrame all = grab(*plain);
  EXPECT_EQ(pixelAt(*all.image, 30, 30), bgra(red));
  const ScreenFrame others = grab(*withoutOwn);
  ASSERT_EQ(others.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*others.image, 30, 30), bgra(blue));
  EXPECT_EQ(pixelAt(*others.image, 5, 5), bgra(blue));
  const ScreenFrame only = grab(*onlyOwn);
  ASSERT_EQ(only.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*only.image, 30, 30), bgra(red));
  EXPECT_EQ(pixelAt(*only.image, 5, 5), bgra(0));

  // The filtered area still tells changes from idle frames.
  EXPECT_EQ(grab(*withoutOwn).status, FrameStatus::idle);
  fill(below, green, 0, 0, 10, 10);
  const ScreenFrame changed = grab(*withoutOwn);
  ASSERT_EQ(changed.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*changed.image, 5, 5), bgra(green));
  x_->destroyWindow(own);
  x_->destroyWindow(below);
}

TEST_F(X11ScreenGrabberTest, FilteredAreasShowWindowsOfAnotherDepth) {
  auto withoutOwn = open(GrabTarget::area({1200, 300, 100, 100}, {.excludedProcesses = {1002}}), 100, 100);
  ASSERT_TRUE(withoutOwn);
  // A 32-bit (ARGB) window, which cannot be copied into a picture of the root's depth.
  xcb_visualid_t argb = 0;
  for (auto depths =
           xcb_screen_allowed_depths_iterator(xcb_setup_roots_iterator(xcb_get_setup(x_->get())).data);
       depths.rem > 0 && argb == 0; xcb_depth_next(&depths)) {
    if (depths.data->depth == 32 && xcb_depth_visuals_length(depths.data) > 0)
      argb = xcb_depth_visuals(depths.data)[0].visual_id;
  }
  if (argb == 0) GTEST_SKIP() << "the test server has no 32-bit visual";
  xcb_connection_t* c = x_->get();
  const xcb_colormap_t colormap = xcb_generate_id(c);
  xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, x_->root(), argb);
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {0xff000000 | blue, 0, colormap};
  xcb_create_window(c, 32, window, x_->root(), 1200, 300, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, argb,
                    XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_COLORMAP, values);
  xcb_map_window(c, window);
  x_->sync();
  fill(window, 0xff000000 | green, 0, 0, 50, 100);

  const ScreenFrame frame = grab(*withoutOwn);
  ASSERT_EQ(frame.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*frame.image, 20, 50), bgra(green));
  EXPECT_EQ(pixelAt(*frame.image, 80, 50), bgra(blue));
  x_->destroyWindow(window);
  xcb_free_colormap(c, colormap);
}

TEST_F(X11ScreenGrabberTest, FilteredAreasShowTheDesktopPictureAndEachChangeOfIt) {
  xcb_connection_t* c = x_->get();
  const xcb_atom_t property = x_->atom("_XROOTPMAP_ID");
  const auto wallpaper = [&](std::uint32_t rgb) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root_depth, pixmap, x_->root(),
                      1920, 1080);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &rgb);
    const xcb_rectangle_t whole{0, 0, 1920, 1080};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &whole);
    xcb_free_gc(c, gc);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, x_->root(), property, XCB_ATOM_PIXMAP, 32, 1, &pixmap);
    x_->sync();
    return pixmap;
  };
  const xcb_pixmap_t first = wallpaper(red);
  auto grabber = open(GrabTarget::area({100, 900, 50, 50}, {.excludedProcesses = {1002}}), 50, 50);
  ASSERT_TRUE(grabber);
  EXPECT_EQ(pixelAt(*grab(*grabber).image, 25, 25), bgra(red));
  EXPECT_EQ(grab(*grabber).status, FrameStatus::idle);

  const xcb_pixmap_t second = wallpaper(blue);
  const ScreenFrame changed = grab(*grabber);
  ASSERT_EQ(changed.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*changed.image, 25, 25), bgra(blue));
  // Frames after it, made for other changes, keep it.
  const auto corner = window({.pid = 1001, .x = 100, .y = 900, .width = 10, .height = 10}, green);
  const ScreenFrame later = grab(*grabber);
  ASSERT_EQ(later.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*later.image, 5, 5), bgra(green));
  EXPECT_EQ(pixelAt(*later.image, 25, 25), bgra(blue));
  x_->destroyWindow(corner);

  // Without it, what the root itself shows: here its black background.
  xcb_delete_property(c, x_->root(), property);
  x_->sync();
  const ScreenFrame removed = grab(*grabber);
  ASSERT_EQ(removed.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*removed.image, 25, 25), bgra(0));
  xcb_free_pixmap(c, first);
  xcb_free_pixmap(c, second);
  x_->sync();
}

TEST_F(X11ScreenGrabberTest, FilteredAreasShowTheRootsOwnColourWithoutADesktopPicture) {
  // What `xsetroot -solid` leaves: a background colour on the root, and no desktop picture.
  xcb_connection_t* c = x_->get();
  const auto rootBackground = [&](std::uint32_t rgb) {
    xcb_change_window_attributes(c, x_->root(), XCB_CW_BACK_PIXEL, &rgb);
    xcb_clear_area(c, 0, x_->root(), 0, 0, 0, 0);
    x_->sync();
  };
  const std::uint32_t teal = 0x208080;
  rootBackground(teal);
  auto withoutOwn = open(GrabTarget::area({400, 600, 200, 100}, {.excludedProcesses = {1002}}), 200, 100);
  ASSERT_TRUE(withoutOwn);
  // One window shown, one of the own process left out: the desktop shows through the own one.
  const auto shown = window({.pid = 1001, .x = 400, .y = 600, .width = 50, .height = 50}, green);
  const auto own = window({.pid = 1002, .x = 500, .y = 600, .width = 100, .height = 100}, red);
  const ScreenFrame frame = grab(*withoutOwn);
  ASSERT_EQ(frame.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*frame.image, 10, 10), bgra(green));
  EXPECT_EQ(pixelAt(*frame.image, 75, 75), bgra(teal));
  EXPECT_EQ(pixelAt(*frame.image, 150, 50), bgra(teal));
  // A window over the whole area hides all of it, and once it goes the desktop shows again.
  const auto cover = window({.pid = 1001, .x = 390, .y = 590, .width = 300, .height = 200}, blue);
  const ScreenFrame hidden = grab(*withoutOwn);
  ASSERT_EQ(hidden.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*hidden.image, 10, 10), bgra(blue));
  EXPECT_EQ(pixelAt(*hidden.image, 150, 50), bgra(blue));
  x_->destroyWindow(cover);
  const ScreenFrame shownAgain = grab(*withoutOwn);
  ASSERT_EQ(shownAgain.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*shownAgain.image, 10, 10), bgra(green));
  EXPECT_EQ(pixelAt(*shownAgain.image, 150, 50), bgra(teal));
  // An application's windows alone still show over black.
  auto onlyShown = open(GrabTarget::area({400, 600, 200, 100}, {.onlyApplication = "Nothing"}), 200, 100);
  ASSERT_TRUE(onlyShown);
  EXPECT_EQ(pixelAt(*grab(*onlyShown).image, 75, 75), bgra(0));
  x_->destroyWindow(own);
  x_->destroyWindow(shown);
  rootBackground(0);
}

TEST_F(X11ScreenGrabberTest, PicturesOfAnotherSizeAreScaledToFitOnBlack) {
  const auto drawn = window({.x = 1000, .y = 100, .width = 200, .height = 100}, red);
  fill(drawn, blue, 100, 0, 100, 100);
  // Half size: the same picture.
  auto half = open(GrabTarget::area({1000, 100, 200, 100}), 100, 50);
  // A square: the picture in the middle band, black above and below.
  auto square = open(GrabTarget::area({1000, 100, 200, 100}), 100, 100);
  ASSERT_TRUE(half && square);
  const ScreenFrame small = grab(*half);
  EXPECT_EQ(pixelAt(*small.image, 20, 25), bgra(red));
  EXPECT_EQ(pixelAt(*small.image, 80, 25), bgra(blue));
  const ScreenFrame boxed = grab(*square);
  EXPECT_EQ(pixelAt(*boxed.image, 50, 10), bgra(0));
  EXPECT_EQ(pixelAt(*boxed.image, 20, 50), bgra(red));
  EXPECT_EQ(pixelAt(*boxed.image, 80, 50), bgra(blue));
  EXPECT_EQ(pixelAt(*boxed.image, 50, 90), bgra(0));
  x_->destroyWindow(drawn);
}

TEST_F(X11ScreenGrabberTest, AnAreaReachingPastTheScreenIsBlackThere) {
  const auto drawn = window({.x = 1880, .y = 0, .width = 40, .height = 40}, green);
  auto grabber = open(GrabTarget::area({1880, 0, 80, 40}), 80, 40);
  ASSERT_TRUE(grabber);
  const ScreenFrame frame = grab(*grabber);
  ASSERT_EQ(frame.status, FrameStatus::complete);
  EXPECT_EQ(pixelAt(*frame.image, 10, 10), bgra(green));
  EXPECT_EQ(pixelAt(*frame.image, 60, 10), bgra(0));
  x_->destroyWindow(drawn);
}

TEST_F(X11ScreenGrabberTest, FramesHandedOnStayAsTheyWereWhileLaterOnesAreGrabbed) {
  struct Case {
    const char* name;
    RectF area;
    int width, height;
    bool showsCursor;
    // A point of the output inside the window.
    int x, y;
  };
  const Case cases[] = {
      {"plain", {1600, 800, 60, 40}, 60, 40, false, 30, 20},
      {"pointer", {1600, 800, 60, 40}, 60, 40, true, 30, 20},
      {"scaled", {1600, 800, 60, 40}, 30, 20, false, 15, 10},
      {"scaled with pointer", {1600, 800, 60, 40}, 30, 20, true, 15, 10},
      {"past the screen", {1890, 800, 60, 40}, 60, 40, true, 15, 20},
  };
  const auto drawn = window({.x = 1600, .y = 800, .width = 320, .height = 40}, 0);
  // The pointer in the area, away from the points looked at.
  x_->movePointer(1605, 805);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = grabber_->open({.target = GrabTarget::area(c.area),
                                  .width = c.width,
                                  .height = c.height,
                                  .showsCursor = c.showsCursor});
    ASSERT_TRUE(opened) << opened.error().message();
    // More frames held than a grabber could keep for reuse, as a queue in front of the encoder holds them.
    std::vector<std::pair<std::uint32_t, std::shared_ptr<const PixelBuffer>>> held;
    for (std::uint32_t shade = 1; shade <= 8; ++shade) {
      const std::uint32_t rgb = shade * 0x1f0000 + shade * 0x10;
      fill(drawn, rgb, 0, 0, 320, 40);
      const ScreenFrame frame = grab(**opened);
      ASSERT_EQ(frame.status, FrameStatus::complete);
      held.emplace_back(rgb, frame.image);
    }
    for (const auto& [rgb, image] : held) EXPECT_EQ(pixelAt(*image, c.x, c.y), bgra(rgb));
  }
  x_->destroyWindow(drawn);
}

TEST_F(X11ScreenGrabberTest, ThePointerIsDrawnWhenAskedAndItsMovesCountAsChanges) {
  const auto drawn = window({.x = 1400, .y = 700, .width = 100, .height = 100}, green);
  x_->movePointer(1450, 750);
  auto opened = grabber_->open(
      {.target = GrabTarget::area({1400, 700, 100, 100}), .width = 100, .height = 100, .showsCursor = true});
  ASSERT_TRUE(opened) << opened.error().message();
  auto plain = open(GrabTarget::area({1400, 700, 100, 100}), 100, 100);
  ASSERT_TRUE(plain);

  const auto covered = [](const PixelBuffer& image, int cx, int cy) {
    int count = 0;
    for (int y = std::max(cy - 12, 0); y < std::min(cy + 12, image.height); ++y) {
      for (int x = std::max(cx - 12, 0); x < std::min(cx + 12, image.width); ++x)
        count += pixelAt(image, x, y) != bgra(green);
    }
    return count;
  };
  const ScreenFrame withPointer = grab(**opened);
  ASSERT_EQ(withPointer.status, FrameStatus::complete);
  EXPECT_GT(covered(*withPointer.image, 50, 50), 0);
  EXPECT_EQ(covered(*grab(*plain).image, 50, 50), 0);

  EXPECT_EQ(grab(**opened).status, FrameStatus::idle);
  x_->movePointer(1420, 720);
  const ScreenFrame moved = grab(**opened);
  ASSERT_EQ(moved.status, FrameStatus::complete);
  EXPECT_GT(covered(*moved.image, 20, 20), 0);
  EXPECT_EQ(covered(*moved.image, 70, 70), 0);
  x_->destroyWindow(drawn);
}

}  // namespace
}  // namespace vx
