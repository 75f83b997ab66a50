#pragma once
// The pointer of the X server on DISPLAY, moved and clicked through XTest, for tests that drive a
// shown window with real input.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QPoint>
#include <cstdint>

namespace vx::testing {

class XTestPointer {
 public:
  XTestPointer() : connection_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(connection_) == 0)
      root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  }
  ~XTestPointer() { xcb_disconnect(connection_); }
  XTestPointer(const XTestPointer&) = delete;
  XTestPointer& operator=(const XTestPointer&) = delete;

  bool ok() const { return root_ != 0; }
  void moveTo(QPoint global) {
    xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_,
                        static_cast<int16_t>(global.x()), static_cast<int16_t>(global.y()), 0);
    xcb_flush(connection_);
  }
  // Button 1 is the left button, 3 the right.
  void click(uint8_t button = 1) {
    xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
};

}  // namespace vx::testing
