#include "platform/display/HotKeys.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "platform/dispatch/ManualMainQueue.h"
#include "platform/display/x11/HotKeyPress.h"
#include "support/TestXServer.h"

extern char** environ;

namespace vx {
namespace {

using namespace std::chrono_literals;
using testing::TestXClient;
using testing::XServerLock;

constexpr xcb_keysym_t kControl = 0xffe3, kShift = 0xffe1, kOne = 0x31, kTwo = 0x32, kNumLock = 0xff7f,
                       kCapsLock = 0xffe5;

TEST(HotKeyPressTest, OnlyPressesTheServerMadeOfCtrlShiftAndTheKeyCountWhateverTheLocks) {
  const auto event = [](std::uint8_t type, xcb_keycode_t keycode, std::uint16_t state) {
    xcb_key_press_event_t key{};
    key.response_type = type;
    key.detail = keycode;
    key.state = state;
    return key;
  };
  constexpr std::uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
  constexpr std::uint16_t numLock = XCB_MOD_MASK_2;
  struct Case {
    std::uint8_t type;
    xcb_keycode_t keycode;
    std::uint16_t state;
    bool matches;
  };
  const Case cases[] = {
      {XCB_KEY_PRESS, 10, ctrlShift, true},
      {XCB_KEY_PRESS, 10, ctrlShift | XCB_MOD_MASK_LOCK, true},
      {XCB_KEY_PRESS, 10, ctrlShift | numLock | XCB_MOD_MASK_LOCK, true},
      {XCB_KEY_PRESS, 10, ctrlShift | XCB_BUTTON_MASK_1, true},
      {XCB_KEY_PRESS | 0x80, 10, ctrlShift, false},  // sent by a client
      {XCB_KEY_RELEASE, 10, ctrlShift, false},
      {XCB_KEY_PRESS, 87, ctrlShift, false},  // the keypad's 1
      {XCB_KEY_PRESS, 10, XCB_MOD_MASK_CONTROL, false},
      {XCB_KEY_PRESS, 10, ctrlShift | XCB_MOD_MASK_1, false},
      {XCB_KEY_PRESS, 10, ctrlShift | XCB_MOD_MASK_4, false},
  };
  for (const Case& c : cases) {
    const auto key = event(c.type, c.keycode, c.state);
    const auto press = hotKeyPressOf(reinterpret_cast<const xcb_generic_event_t&>(key));
    EXPECT_EQ(press && matchesCtrlShift(*press, 10, numLock), c.matches)
        << int(c.type) << " " << int(c.keycode) << " " << c.state;
  }
}

TEST(HotKeyErrorTest, NamesTheShortcutAsTheDesktopWritesIt) {
  EXPECT_EQ(HotKeyError(HotKeyError::Kind::heldByAnotherApplication, HotKey::two).message(),
            "The shortcut Ctrl+Shift+2 is in use by another application, so it does nothing here.");
  EXPECT_EQ(shortcutLabel(HotKey::one), "Ctrl+Shift+1");
}

// Both shortcuts kept back for one reason are told in one sentence, not the same one twice.
TEST(HotKeyErrorTest, TheNoticeNamesTheShortcutsOfOneReasonTogether) {
  using enum HotKeyError::Kind;
  struct Case {
    std::vector<HotKeyError> refused;
    std::string notice;
  };
  const std::vector<Case> cases{
      {{{onlyWhileInFront, HotKey::two}, {onlyWhileInFront, HotKey::one}},
       "This desktop gives the shortcuts Ctrl+Shift+1 and Ctrl+Shift+2 to Vexmara only while one of its "
       "windows is in front; the bar's buttons always work."},
      {{{heldByAnotherApplication, HotKey::one}, {heldByAnotherApplication, HotKey::two}},
       "The shortcuts Ctrl+Shift+1 and Ctrl+Shift+2 are in use by another application, so they do nothing "
       "here."},
      {{{notGivenByDesktop, HotKey::two}},
       "The desktop did not give Vexmara the shortcut Ctrl+Shift+2, so it does nothing here; the bar's "
       "buttons always work."},
      {{{onlyWhileInFront, HotKey::one}, {heldByAnotherApplication, HotKey::two}},
       "The shortcut Ctrl+Shift+2 is in use by another application, so it does nothing here. This desktop "
       "gives the shortcut Ctrl+Shift+1 to Vexmara only while one of its windows is in front; the bar's "
       "buttons always work."},
      {{{keyMissing, HotKey::one}, {keyMissing, HotKey::two}},
       "The shortcuts Ctrl+Shift+1 and Ctrl+Shift+2 are not available: the keyboard has no such keys."},
  };
  for (const Case& c : cases) EXPECT_EQ(HotKeyRefusals::notice(c.refused), c.notice);
}

// Presses on the shared test server: the keyboard is everyone's, so each test holds the lock.
class HotKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VX_REQUIRE_TEST_DISPLAY();
    lock.emplace();
    auto opened = HotKeys::open(testing::testDisplay(), queue);
    ASSERT_TRUE(opened) << opened.error().message();
    hotKeys = std::move(*opened);
  }

  std::vector<HotKeyBinding> counting() {
    return {{HotKey::two, [this] { ++twos; }}, {HotKey::one, [this] { ++ones; }}};
  }

  // Ctrl+Shift with `keysym`, pressed and released through XTest.
  void press(xcb_keycode_t keycode) {
    const xcb_keycode_t control = x.keycodeOf(kControl), shift = x.keycodeOf(kShift);
    x.key(control, true);
    x.key(shift, true);
    x.key(keycode, true);
    x.key(keycode, false);
    x.key(shift, false);
    x.key(control, false);
  }
  void tap(xcb_keysym_t keysym) {
    x.key(x.keycodeOf(keysym), true);
    x.key(x.keycodeOf(keysym), false);
  }
  // The keypad's 1 is KP_End on its first level and KP_1 on its second.
  xcb_keycode_t keypadOne() {
    for (xcb_keycode_t k = 8; k != 0; ++k) {
      if (keysymAt(k, 1) == 0xffb1) return k;
    }
    return 0;
  }
  xcb_keysym_t keysymAt(xcb_keycode_t keycode, int level) {
    auto* mapping = xcb_get_keyboard_mapping_reply(x.get(), xcb_get_keyboard_mapping(x.get(), keycode, 1), nullptr);
    xcb_keysym_t sym = 0;
    if (mapping && mapping->keysyms_per_keycode > level) sym = xcb_get_keyboard_mapping_keysyms(mapping)[level];
    std::free(mapping);
    return sym;
  }
  bool waitFor(const std::function<bool()>& done) { return queue.runUntil(done, 20s); }

  std::optional<XServerLock> lock;
  ManualMainQueue queue;
  TestXClient x;
  std::unique_ptr<HotKeys> hotKeys;
  int ones = 0;
  int twos = 0;
};

TEST_F(HotKeysTest, CtrlShiftOneAndTwoRunTheirActionsOnTheNextTurnWithAnyLockKeyButNotFromTheKeypad) {
  auto refused = hotKeys->registerBindings(counting());
  ASSERT_TRUE(refused) << refused.error().message();
  EXPECT_TRUE(refused->empty());
  // Registering again replaces: still exactly the two.
  refused = hotKeys->registerBindings(counting());
  ASSERT_TRUE(refused && refused->empty());
  EXPECT_EQ(hotKeys->registered(), (std::vector<HotKey>{HotKey::two, HotKey::one}));

  const xcb_keycode_t keypad = keypadOne();
  ASSERT_NE(keypad, 0);
  press(keypad);
  press(x.keycodeOf(kOne));
  ASSERT_TRUE(waitFor([&] { return ones == 1; }));
  // The keypad's press came first and did nothing.
  EXPECT_EQ(twos, 0);

  press(x.keycodeOf(kTwo));
  ASSERT_TRUE(waitFor([&] { return twos == 1; }));

  for (xcb_keysym_t lockKey : {kNumLock, kCapsLock}) {
    tap(lockKey);
    press(keypad);
    press(x.keycodeOf(kOne));
    const int before = ones;
    const bool ran = waitFor([&] { return ones == before + 1; });
    tap(lockKey);  // back off before anything can fail
    EXPECT_TRUE(ran) << "with lock key " << lockKey;
  }
  EXPECT_EQ(twos, 1);
}

// xdotool types as a person's keyboard would, modifiers and all.
TEST_F(HotKeysTest, XdotoolsCtrlShiftOneReachesTheActionAndItsKeypadOneDoesNot) {
  ASSERT_TRUE(hotKeys->registerBindings(counting()));
  const std::string display = std::string("DISPLAY=") + testing::testDisplay();
  const char* argv[] = {"env", display.c_str(), "xdotool", "key", "ctrl+shift+KP_1", "ctrl+shift+1", nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "env", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    GTEST_SKIP() << "env could not be started";
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(waitFor([&] { return ones == 1; }));
  x.sync();
  queue.runPending();
  EXPECT_EQ(ones, 1);
  EXPECT_EQ(twos, 0);
}

TEST_F(HotKeysTest, AQueuedPressDoesNothingOnceUnregisteredAndTheKeysAreFreeAgain) {
  ASSERT_TRUE(hotKeys->registerBindings(counting()));
  press(x.keycodeOf(kOne));
  // Wait for the press to be queued, without running it.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (queue.pendingCount() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_GT(queue.pendingCount(), 0u);
  hotKeys->unregisterAll();
  EXPECT_TRUE(hotKeys->registered().empty());
  queue.runPending();
  EXPECT_EQ(ones, 0);

  // Given back: another client can take the combination now.
  TestXClient other;
  auto* error = xcb_request_check(other.get(), xcb_grab_key_checked(other.get(), 1, other.root(),
                                                                    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                                                    x.keycodeOf(kOne), XCB_GRAB_MODE_ASYNC,
                                                                    XCB_GRAB_MODE_ASYNC));
  EXPECT_EQ(error, nullptr);
  std::free(error);
}

TEST_F(HotKeysTest, AShortcutAnotherApplicationHoldsIsReportedAndTheOtherStillWorks) {
  TestXClient other;
  auto* error = xcb_request_check(other.get(), xcb_grab_key_checked(other.get(), 1, other.root(),
                                                                    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT,
                                                                    x.keycodeOf(kTwo), XCB_GRAB_MODE_ASYNC,
                                                                    XCB_GRAB_MODE_ASYNC));
  ASSERT_EQ(error, nullptr);
  other.sync();

  const auto refused = hotKeys->registerBindings(counting());
  ASSERT_TRUE(refused) << refused.error().message();
  ASSERT_EQ(*refused, (std::vector<HotKeyError>{{HotKeyError::Kind::heldByAnotherApplication, HotKey::two}}));
  EXPECT_EQ(refused->front().message(),
            "The shortcut Ctrl+Shift+2 is in use by another application, so it does nothing here.");
  EXPECT_EQ(hotKeys->registered(), std::vector<HotKey>{HotKey::one});

  press(x.keycodeOf(kTwo));
  press(x.keycodeOf(kOne));
  ASSERT_TRUE(waitFor([&] { return ones == 1; }));
  EXPECT_EQ(twos, 0);
}

}  // namespace
}  // namespace vx
