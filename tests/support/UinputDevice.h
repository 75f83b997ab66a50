#pragma once
// A keyboard-and-mouse input device of the test's own through uinput, which needs /dev/uinput
// (a kernel with uinput) and the right to open it (root, as in CI). Where either is missing the
// device stays closed and the test skips with VX_REQUIRE_UINPUT.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <unistd.h>

namespace vx::testing {

class UinputDevice {
 public:
  UinputDevice() {
    const int fd = ::open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    ::close(fd);
    libevdev* device = libevdev_new();
    libevdev_set_name(device, "vexmara test input");
    libevdev_enable_event_type(device, EV_KEY);
    for (unsigned code : {KEY_A, KEY_LEFTCTRL, KEY_ENTER, BTN_LEFT, BTN_RIGHT})
      libevdev_enable_event_code(device, EV_KEY, code, nullptr);
    libevdev_enable_event_type(device, EV_REL);
    libevdev_enable_event_code(device, EV_REL, REL_X, nullptr);
    libevdev_enable_event_code(device, EV_REL, REL_Y, nullptr);
    if (libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput_) != 0) uinput_ = nullptr;
    libevdev_free(device);
  }
  ~UinputDevice() {
    if (uinput_) libevdev_uinput_destroy(uinput_);
  }
  UinputDevice(const UinputDevice&) = delete;
  UinputDevice& operator=(const UinputDevice&) = delete;

  bool isOpen() const { return uinput_ != nullptr; }
  const char* node() const { return libevdev_uinput_get_devnode(uinput_); }
  void press(unsigned code, bool down) {
    libevdev_uinput_write_event(uinput_, EV_KEY, code, down ? 1 : 0);
    libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
  }

 private:
  libevdev_uinput* uinput_ = nullptr;
};

#define VX_REQUIRE_UINPUT(device)                                                                   \
  if (!(device).isOpen())                                                                           \
  GTEST_SKIP() << "/dev/uinput cannot be opened here (a kernel without uinput, or not root): no "  \
                  "input device of the test's own can be made"

}  // namespace vx::testing
