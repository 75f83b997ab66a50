#pragma once
// A desktop made of values for logic tests: the test sets what each call answers and delivers input
// events by hand, on its own thread, to every live monitor.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/display/Desktop.h"

namespace vx {

class FakeDesktop final : public Desktop {
 public:
  FakeDesktop();
  ~FakeDesktop() override;

  // What the calls answer. Windows are given front to back, as windows() returns them.
  void setDisplays(std::vector<DisplayInfo> displays);
  void setWindows(std::vector<WindowInfo> windows);
  // The active window is looked up among the windows set; an id that none has answers absent.
  void setActiveWindow(std::optional<std::uint32_t> windowID);
  void setPointer(std::optional<PointF> location);
  void setScreenReadable(bool readable);
  void setRawInput(bool available);
  // As a portal stream whose pointer metadata never came: drawn in, with no track.
  void setPointerTrackFellBack(bool fellBack) { pointerTrackFellBack_ = fellBack; }
  // While set, displays() and windows() fail with it.
  void failListings(std::optional<DesktopError> error);
  // While set, monitorInput() fails with it.
  void failMonitoring(std::optional<DesktopError> error);

  // Delivers an event to the handlers of every live monitor, on the calling thread, before returning.
  void send(const ButtonEvent& event);
  void send(const KeyEvent& event);
  // Press then release.
  void click(std::uint32_t button);
  void tap(const KeyEvent& key);

  std::size_t liveMonitors() const;
  // How often each query was made, for tests that check a call is or is not made.
  std::size_t listingCalls() const;

  std::expected<std::vector<DisplayInfo>, DesktopError> displays() override;
  std::expected<std::vector<WindowInfo>, DesktopError> windows() override;
  std::optional<WindowInfo> activeWindow() override;
  std::optional<PointF> pointerLocation() override;
  bool canReadScreen() override;
  bool hasRawInput() override;
  bool drawsPointerIntoPictures() override { return pointerTrackFellBack_; }
  bool pointerTrackFellBack() override { return pointerTrackFellBack_; }
  std::expected<std::unique_ptr<InputMonitor>, DesktopError> monitorInput(InputHandlers handlers) override;

 private:
  template <class Event, class Handler>
  void deliver(const Event& event, Handler InputHandlers::*handler);

  class Monitor;
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::atomic<bool> pointerTrackFellBack_ = false;
};

}  // namespace vx
