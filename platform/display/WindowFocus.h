#pragma once
// The window in front and handing the focus to a window, by X window id: what the recorder uses to
// give the focus back after a picking and to bring a picked window forward, and what brings our own
// windows forward after a recording. Main thread only.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/DesktopError.h"

namespace vx {

class WindowFocus {
 public:
  // `displayName` absent: $DISPLAY.
  static std::expected<WindowFocus, DesktopError> open(const std::optional<std::string>& displayName);

  WindowFocus(WindowFocus&&) noexcept;
  WindowFocus& operator=(WindowFocus&&) noexcept;
  ~WindowFocus();

  // The window the desktop names as active (_NET_ACTIVE_WINDOW); none when it names none.
  std::optional<std::uint32_t> activeWindow() const;
  // Brings `window` forward with the focus: asked of the window manager where one runs, else
  // raised and focused directly.
  std::expected<void, DesktopError> activate(std::uint32_t window);
  // Asks the window manager, where one runs, to bring `window` forward with the focus as the
  // desktop's pager would, at the server's time now: a manager that guards against focus stealing
  // (GNOME's) grants a request of an application only when its time is later than the person's
  // last click, which a window opened after a timer or an agent's call is not. False where no
  // window manager runs (nothing asked).
  std::expected<bool, DesktopError> askToActivate(std::uint32_t window);
  // Asks the window manager, where one runs, to let `window` no longer demand attention
  // (_NET_WM_STATE_DEMANDS_ATTENTION): a window it mapped without the focus it may mark so (GNOME
  // then tells of it as "is ready"), and once it is brought forward as asked, or its sheet or alert
  // in its place, it needs none. False where no window manager runs.
  std::expected<bool, DesktopError> withdrawAttention(std::uint32_t window);
  // Lets the focus go to whatever lies under the pointer, where no window manager decides it.
  std::expected<void, DesktopError> releaseFocus();

 private:
  struct State;
  explicit WindowFocus(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vx
