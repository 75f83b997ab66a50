// The event recorder against an X server of the test's own, whose pointer and focus nothing else
// moves: real pointer queries, XInput 2 raw input made with XTest, and focus read from the
// root-window properties the test sets in place of a window manager.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "capture/EventRecorder.h"
#include "platform/dispatch/ManualMainQueue.h"
#include "platform/display/WindowProtectionMark.h"
#include "platform/display/x11/X11Desktop.h"
#include "support/PrivateXServer.h"
#include "support/TestXServer.h"

namespace vx::EventRecorderXvfbTests {
namespace {

using namespace std::chrono_literals;
using testing::TestXClient;

constexpr std::uint32_t XK_Return = 0xff0d, XK_a = 0x61, XK_b = 0x62, XK_c = 0x63, XK_e = 0x65,
                        XK_Control_L = 0xffe3, XK_Shift_L = 0xffe1, XK_1 = 0x31, XK_2 = 0x32, XK_ISO_Level3_Shift = 0xfe03;
constexpr RectF kScreen{0, 0, 1920, 1080};
const std::string kBullet = "\u2022";

// Runs the main queue (for the focus poll) until `done` holds or five seconds have passed.
bool waitFor(ManualMainQueue& main, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    main.runUntil(done, 20ms);
  }
  return true;
}

// A server of the test's own, a client that plays its user, and the desktop interface over it.
class EventRecorderXvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_XVFB();
    ASSERT_TRUE(server.ready()) << server.error();
    x.emplace(server.display());
    auto opened = openX11Desktop(server.display());
    ASSERT_TRUE(opened) << opened.error().message();
    desktop = std::move(*opened);
  }

  testing::PrivateXServer server{1920, 1080};
  std::optional<TestXClient> x;
  std::unique_ptr<Desktop> desktop;
};

TEST_F(EventRecorderXvfbTest, RecordsThePointerClicksScrubbedKeysAndFocusOfTheServer) {
  TestXClient& x = *this->x;
  Desktop& desktop = *this->desktop;

  const auto ret = x.keycodeOf(XK_Return), a = x.keycodeOf(XK_a), b = x.keycodeOf(XK_b),
             c = x.keycodeOf(XK_c), e = x.keycodeOf(XK_e), control = x.keycodeOf(XK_Control_L),
             altGr = x.keycodeOf(XK_ISO_Level3_Shift), shift = x.keycodeOf(XK_Shift_L), one = x.keycodeOf(XK_1),
             two = x.keycodeOf(XK_2);
  ASSERT_TRUE(ret && a && b && c && e && control && altGr && shift && one && two) << "the test server's keymap lacks a key";

  // Two applications (pretend processes of their own); the editor is in front and active.
  const xcb_window_t editor = x.createWindow(
      {.wmClass = "VexmaraEditor", .pid = 424242, .x = 192, .y = 108, .width = 960, .height = 540});
  const xcb_window_t browser = x.createWindow(
      {.wmClass = "VexmaraBrowser", .pid = 434343, .x = 0, .y = 0, .width = 1920, .height = 1080});
  x.setRootWindows("_NET_CLIENT_LIST_STACKING", {browser, editor});
  x.setRootWindows("_NET_ACTIVE_WINDOW", {editor});

  ManualMainQueue main;
  EventRecorder recorder(CaptureFrame{kScreen}, desktop, main);
  const auto events = [&] { return recorder.metadata(1000, {1920, 1080}, 1, 0); };
  x.movePointer(960, 540);
  recorder.start();
  EXPECT_TRUE(recorder.keyboardAvailable());

  ASSERT_TRUE(waitFor(main, [&] {
    const auto samples = events().cursorSamples;
    return !samples.empty() && samples.back().position == UnitPoint2{0.5, 0.5};
  }));

  // A click, a second one at once on the same spot, then a drag from elsewhere.
  x.movePointer(480, 270);
  x.button(1, true);
  x.button(1, false);
  x.button(1, true);
  x.button(1, false);
  // Raw button events carry no position: the recorder asks for the pointer when one arrives, so
  // the pointer stays put until the press has been recorded.
  ASSERT_TRUE(waitFor(main, [&] { return events().clicks.size() == 2; }));
  x.movePointer(1440, 810);
  x.button(3, true);
  ASSERT_TRUE(waitFor(main, [&] { return events().clicks.size() == 3; }));
  x.movePointer(1700, 900);
  std::this_thread::sleep_for(200ms);
  x.button(3, false);

  // ⌃C, the recorder's own pause and stop keys (no part of the demo), typing (also with AltGr) and
  // Return.
  const std::vector<std::pair<xcb_keycode_t, bool>> keys = {
      {control, true}, {c, true},     {c, false}, {shift, true},  {one, true},  {one, false},
      {two, true},     {two, false},  {shift, false}, {control, false}, {a, true},   {a, false},
      {b, true},       {b, false},    {altGr, true},  {e, true},        {e, false},  {altGr, false},
      {ret, true},     {ret, false},
  };
  for (const auto& [keycode, press] : keys) x.key(keycode, press);

  ASSERT_TRUE(waitFor(main,
                      [&] {
                        const RecordingMetadata m = events();
                        return m.keystrokes.size() >= 5 && m.clicks.size() >= 3 && m.clicks[2].isDrag;
                      }))
      << "clicks " << events().clicks.size() << ", keys " << events().keystrokes.size();

  // Focus moves to the browser; the quarter-second poll notices.
  x.setRootWindows("_NET_ACTIVE_WINDOW", {browser});
  ASSERT_TRUE(waitFor(main, [&] { return events().appSpans.size() == 2; }));
  recorder.stop();
  x.deleteRootProperty("_NET_ACTIVE_WINDOW");
  x.deleteRootProperty("_NET_CLIENT_LIST_STACKING");
  x.destroyWindow(editor);
  x.destroyWindow(browser);

  const RecordingMetadata m = events();
  EXPECT_GT(m.cursorSamples.size(), 1u);
  for (std::size_t i = 1; i < m.cursorSamples.size(); ++i)
    EXPECT_GT(m.cursorSamples[i].t, m.cursorSamples[i - 1].t);

  ASSERT_EQ(m.clicks.size(), 3u);
  EXPECT_EQ(m.clicks[0].position, (UnitPoint2{0.25, 0.25}));
  EXPECT_EQ(m.clicks[0].button, MouseButton::left);
  EXPECT_FALSE(m.clicks[0].isDoubleClick);
  EXPECT_TRUE(m.clicks[1].isDoubleClick);
  EXPECT_EQ(m.clicks[0].application, "VexmaraEditor");
  EXPECT_EQ(m.clicks[0].windowFrame, (NormalizedRect{0.1, 0.1, 0.5, 0.5}));
  EXPECT_EQ(m.clicks[2].position, (UnitPoint2{0.75, 0.75}));
  EXPECT_EQ(m.clicks[2].button, MouseButton::right);
  EXPECT_FALSE(m.clicks[2].isDoubleClick);
  ASSERT_TRUE(m.clicks[2].dragEnd.has_value());
  EXPECT_GT(*m.clicks[2].dragEnd - m.clicks[2].t, 0.12);

  std::vector<std::vector<std::string>> recordedKeys;
  for (const KeystrokeEvent& k : m.keystrokes) recordedKeys.push_back(k.keys);
  EXPECT_EQ(recordedKeys, (std::vector<std::vector<std::string>>{
                              {"\u2303", "C"}, {kBullet}, {kBullet}, {kBullet}, {"\u21A9"}}));
  ASSERT_EQ(m.keystrokes.size(), 5u);
  EXPECT_TRUE(m.keystrokes[0].isShortcut);
  EXPECT_FALSE(m.keystrokes[3].isShortcut);
  EXPECT_EQ(m.keystrokes[0].application, "VexmaraEditor");

  ASSERT_EQ(m.appSpans.size(), 2u);
  EXPECT_EQ(m.appSpans[0].bundleID, "VexmaraEditor");
  EXPECT_EQ(m.appSpans[1].bundleID, "VexmaraBrowser");
  EXPECT_DOUBLE_EQ(m.appSpans[1].t, m.appSpans[0].t + m.appSpans[0].duration);
  EXPECT_GT(m.appSpans[0].duration, 0);
  EXPECT_GT(m.appSpans[1].duration, 0);
}

// Seen after a recording stopped from the bar: its Pause, Resume and Stop clicks became clicks of
// the demo, and Auto Polish zoomed on the screen's bottom, where the pictures show no bar. A press on
// one of Vexmara's own windows (they carry its mark) is the recorder's; one beside it is the demo's.
TEST_F(EventRecorderXvfbTest, APressOnVexmarasOwnWindowIsNoClickOfTheDemo) {
  TestXClient& x = *this->x;
  Desktop& desktop = *this->desktop;
  const xcb_window_t bar =
      x.createWindow({.wmClass = "Vexmara", .x = 660, .y = 960, .width = 600, .height = 100});
  ASSERT_TRUE(WindowProtectionMark::mark(bar, server.display()));

  const auto ret = x.keycodeOf(XK_Return);
  ASSERT_TRUE(ret) << "the test server's keymap lacks Return";

  ManualMainQueue main;
  EventRecorder recorder(CaptureFrame{kScreen}, desktop, main);
  const auto events = [&] { return recorder.metadata(1000, {1920, 1080}, 1, 0); };
  recorder.start();
  x.movePointer(960, 540);
  EXPECT_FALSE(desktop.pointerIsOverOwnWindow());
  x.button(1, true);
  x.button(1, false);
  ASSERT_TRUE(waitFor(main, [&] { return events().clicks.size() == 1; }));
  x.movePointer(960, 1000);
  EXPECT_TRUE(desktop.pointerIsOverOwnWindow());
  x.button(1, true);
  x.button(1, false);
  // Events are handled in the server's order: once this key is in, the press on the bar has been
  // looked at with the pointer still over it.
  x.key(ret, true);
  x.key(ret, false);
  ASSERT_TRUE(waitFor(main, [&] { return !events().keystrokes.empty(); }));
  recorder.stop();
  x.destroyWindow(bar);
  const std::vector<ClickEvent> recorded = events().clicks;
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].position, (UnitPoint2{0.5, 0.5}));
}

}  // namespace
}  // namespace vx::EventRecorderXvfbTests
