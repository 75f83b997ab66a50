#include "platform/input/libinput/LibinputInput.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "support/SyntheticMedia.h"

namespace vx {
namespace {

using namespace std::chrono_literals;

// A keyboard-and-mouse device of the test's own through uinput (root, as in CI).
class UinputDevice {
 public:
  UinputDevice() {
    const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    ::close(fd);
    libevdev* device = libevdev_new();
    libevdev_set_name(device, "vexmara test input");
    libevdev_enable_event_type(device, EV_KEY);
    for (unsigned code : {KEY_A, KEY_LEFTCTRL, KEY_ENTER, BTN_LEFT, BTN_RIGHT}) libevdev_enable_event_code(device, EV_KEY, code, nullptr);
    libevdev_enable_event_type(device, EV_REL);
    libevdev_enable_event_code(device, EV_REL, REL_X, nullptr);
    libevdev_enable_event_code(device, EV_REL, REL_Y, nullptr);
    if (libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput_) != 0) uinput_ = nullptr;
    libevdev_free(device);
  }
  ~UinputDevice() {
    if (uinput_) libevdev_uinput_destroy(uinput_);
  }
  bool isOpen() const { return uinput_ != nullptr; }
  const char* node() const { return libevdev_uinput_get_devnode(uinput_); }
  void press(unsigned code, bool down) {
    libevdev_uinput_write_event(uinput_, EV_KEY, code, down ? 1 : 0);
    libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
  }

 private:
  libevdev_uinput* uinput_ = nullptr;
};

TEST(LibinputInput, ButtonsAndKeysOfAUinputDeviceArriveWithXNumbers) {
  UinputDevice device;
  if (!device.isOpen()) GTEST_SKIP() << "/dev/uinput cannot be opened here (no uinput in this kernel, or not root)";
  // Only the test's device is read: a folder with a link to it alone.
  const auto folder = testing::makeTestFolder("libinput-devices");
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
  const auto folder = testing::makeTestFolder("libinput-none");
  EXPECT_FALSE(LibinputInput::monitor({}, folder));
}

}  // namespace
}  // namespace vx
