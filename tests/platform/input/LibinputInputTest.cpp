#include "platform/input/libinput/LibinputInput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "support/ScratchFolder.h"
#include "support/SyntheticMedia.h"
#include "support/UinputDevice.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using testing::UinputDevice;

TEST(LibinputInput, ButtonsAndKeysOfAUinputDeviceArriveWithXNumbers) {
  UinputDevice device;
  VX_REQUIRE_UINPUT(device);
  // Only the test's device is read: a folder with a link to it alone.
  const testing::ScratchFolder scratch("libinput-devices");
  const std::filesystem::path& folder = scratch.path();
  std::filesystem::create_symlink(device.node(), folder / "event0");

  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ButtonEvent> buttons;
  std::vector<KeyEvent> keys;
  InputHandlers handlers;
  handlers.onButton = [&](const ButtonEvent& event) {
    std::lock_guard lock(mutex);
    buttons.push_back(event);
    arrived.notify_all();
  };
  handlers.onKey = [&](const KeyEvent& event) {
    std::lock_guard lock(mutex);
    keys.push_back(event);
    arrived.notify_all();
  };
  auto monitor = LibinputInput::monitor(handlers, folder);
  ASSERT_TRUE(monitor) << monitor.error().message();
  // libinput takes a moment to set a new device up.
  std::this_thread::sleep_for(200ms);
  device.press(BTN_LEFT, true);
  device.press(BTN_LEFT, false);
  device.press(BTN_RIGHT, true);
  device.press(KEY_LEFTCTRL, true);
  device.press(KEY_A, true);
  device.press(KEY_A, false);
  device.press(KEY_LEFTCTRL, false);
  std::unique_lock lock(mutex);
  ASSERT_TRUE(arrived.wait_for(lock, 10s, [&] { return buttons.size() >= 3 && keys.size() >= 4; }));
  EXPECT_EQ(buttons[0], (ButtonEvent{.button = 1, .isPress = true}));
  EXPECT_EQ(buttons[1], (ButtonEvent{.button = 1, .isPress = false}));
  EXPECT_EQ(buttons[2], (ButtonEvent{.button = 3, .isPress = true}));
  EXPECT_EQ(keys[0].keysymName, "Control_L");
  EXPECT_TRUE(keys[0].isPress);
  EXPECT_EQ(keys[1].keycode, KEY_A + 8u);
  EXPECT_EQ(keys[1].keysymName, "a");
  EXPECT_FALSE(keys[2].isPress);
}

TEST(LibinputInput, AFolderWithoutReadableDevicesIsAnError) {
  const testing::ScratchFolder scratch("libinput-none");
  const std::filesystem::path& folder = scratch.path();
  EXPECT_FALSE(LibinputInput::monitor({}, folder));
}

}  // namespace
}  // namespace vx
