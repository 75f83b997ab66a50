#pragma once
// The desktop behaviour of the recorder's floating panels, by X window id: kept above other
// windows and on every desktop, left out of the taskbar and the pager, letting the mouse through
// when asked, and stacked in the recorder's own level order. Main thread only.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DesktopError.h"

namespace vx {

// One of our panels and its level: a higher level stays above a lower one (5 over 4).
struct PanelStacking {
  std::uint32_t window = 0;
  int level = 0;
};

// What a panel's showing asks of the display before the panel is mapped.
struct PanelShowing {
  bool ignoresMouse = false;
  bool keepsContentCentred = false;
  // Puts the mark of a window our recordings leave out on it as well.
  bool markProtected = false;
};

// What came back: the first failure of the floating, whether the mark was written, and whether a
// compositing manager runs.
struct PanelShowingAnswer {
  std::expected<void, DesktopError> floating;
  bool marked = false;
  bool compositorRuns = false;
  // Whether a window manager that follows the desktop conventions runs, as the floating found.
  bool windowManagerRuns = false;
};

class PanelWindows {
 public:
  // `displayName` absent: $DISPLAY.
  static std::expected<PanelWindows, DesktopError> open(const std::optional<std::string>& displayName);

  PanelWindows(PanelWindows&&) noexcept;
  PanelWindows& operator=(PanelWindows&&) noexcept;
  ~PanelWindows();

  // Above, sticky, no taskbar or pager entry: written into the window's _NET_WM_STATE (what a
  // window manager reads when the window is mapped) and, where a window manager runs, asked of it
  // for a window already shown.
  std::expected<void, DesktopError> makeFloating(std::uint32_t window);
  // An empty input shape (clicks go to what lies below) or, with false, the window's whole area again.
  std::expected<void, DesktopError> setIgnoresMouse(std::uint32_t window, bool ignores);
  // Keeps what the window shows centred in it while it is resized, until it is drawn again at its
  // new size (its bit gravity): a panel that grows and shrinks about its centre is then never
  // shown with its old picture at its old corner.
  std::expected<void, DesktopError> keepContentCentred(std::uint32_t window);
  // makeFloating, setIgnoresMouse and, when `keepsContentCentred`, keepContentCentred at once, in
  // the round trips of makeFloating alone (a panel's showing waits for them); the first failure.
  std::expected<void, DesktopError> prepareFloating(std::uint32_t window, bool ignoresMouse,
                                                    bool keepsContentCentred);
  // prepareFloating, the mark when asked and the compositing manager's question at once, in the
  // round trips of makeFloating alone: everything a panel's showing waits for.
  PanelShowingAnswer prepareShowing(std::uint32_t window, const PanelShowing& showing);
  // Whether a compositing manager runs (it owns _NET_WM_CM_S<screen>). Without one the server
  // shows a translucent window's clear pixels as black, so panels shape themselves instead.
  bool compositorRuns() const;
  // Raises our panels above other windows, lowest level first, each one right above the one before;
  // panels of one level keep the order given.
  // `windowManagerRuns` given: as a showing's preparation found it, not asked again.
  std::expected<void, DesktopError> restack(const std::vector<PanelStacking>& panels,
                                            std::optional<bool> windowManagerRuns = std::nullopt);
  // Makes `window` a transient of `parent` (WM_TRANSIENT_FOR), which a window manager keeps above
  // its parent whatever raises the parent; with no parent, a transient of its group's leader again,
  // as Qt makes a tool window. Windows of one layer that a window manager stacks itself are kept in
  // order this way where a restack request is not heeded.
  std::expected<void, DesktopError> setTransientFor(std::uint32_t window,
                                                    std::optional<std::uint32_t> parent);
  // Puts the mark of a window our recordings leave out (WindowProtectionMark.h) on `window`, through
  // this connection rather than one opened for it.
  std::expected<void, DesktopError> markProtected(std::uint32_t window);

 private:
  struct State;
  explicit PanelWindows(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace vx
