#include "tests/support/FakeDesktop.h"

#include <algorithm>
#include <utility>

namespace vx {

struct FakeDesktop::Shared {
  mutable std::mutex lock;
  std::vector<DisplayInfo> displays;
  std::vector<WindowInfo> windows;
  std::optional<std::uint32_t> activeWindowID;
  std::optional<PointF> pointer;
  bool screenReadable = true;
  bool rawInput = true;
  std::optional<DesktopError> listingFailure;
  std::optional<DesktopError> monitorFailure;
  std::size_t listingCalls = 0;

  // Held while handlers run, so that a monitor's destructor waits for a delivery in progress.
  std::mutex delivery;
  std::vector<std::pair<const Monitor*, InputHandlers>> monitors;
};

class FakeDesktop::Monitor final : public InputMonitor {
 public:
  explicit Monitor(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  ~Monitor() override {
    std::scoped_lock hold(shared_->delivery, shared_->lock);
    std::erase_if(shared_->monitors, [this](const auto& entry) { return entry.first == this; });
  }

 private:
  std::shared_ptr<Shared> shared_;
};

FakeDesktop::FakeDesktop() : shared_(std::make_shared<Shared>()) {}
FakeDesktop::~FakeDesktop() = default;

void FakeDesktop::setDisplays(std::vector<DisplayInfo> displays) {
  std::scoped_lock hold(shared_->lock);
  shared_->displays = std::move(displays);
}

void FakeDesktop::setWindows(std::vector<WindowInfo> windows) {
  std::scoped_lock hold(shared_->lock);
  shared_->windows = std::move(windows);
}

void FakeDesktop::setActiveWindow(std::optional<std::uint32_t> windowID) {
  std::scoped_lock hold(shared_->lock);
  shared_->activeWindowID = windowID;
}

void FakeDesktop::setPointer(std::optional<PointF> location) {
  std::scoped_lock hold(shared_->lock);
  shared_->pointer = location;
}

void FakeDesktop::setScreenReadable(bool readable) {
  std::scoped_lock hold(shared_->lock);
  shared_->screenReadable = readable;
}

void FakeDesktop::setRawInput(bool available) {
  std::scoped_lock hold(shared_->lock);
  shared_->rawInput = available;
}

void FakeDesktop::failListings(std::optional<DesktopError> error) {
  std::scoped_lock hold(shared_->lock);
  shared_->listingFailure = std::move(error);
}

void FakeDesktop::failMonitoring(std::optional<DesktopError> error) {
  std::scoped_lock hold(shared_->lock);
  shared_->monitorFailure = std::move(error);
}

void FakeDesktop::send(const ButtonEvent& event) { deliver(event, &InputHandlers::onButton); }

void FakeDesktop::send(const KeyEvent& event) { deliver(event, &InputHandlers::onKey); }

template <class Event, class Handler>
void FakeDesktop::deliver(const Event& event, Handler InputHandlers::*handler) {
  std::scoped_lock inProgress(shared_->delivery);
  std::vector<Handler> handlers;
  {
    std::scoped_lock hold(shared_->lock);
    for (const auto& entry : shared_->monitors) handlers.push_back(entry.second.*handler);
  }
  for (const auto& h : handlers) {
    if (h) h(event);
  }
}

void FakeDesktop::click(std::uint32_t button) {
  send(ButtonEvent{.button = button, .isPress = true});
  send(ButtonEvent{.button = button, .isPress = false});
}

void FakeDesktop::tap(const KeyEvent& key) {
  KeyEvent event = key;
  event.isPress = true;
  send(event);
  event.isPress = false;
  send(event);
}

std::size_t FakeDesktop::liveMonitors() const {
  std::scoped_lock hold(shared_->lock);
  return shared_->monitors.size();
}

std::size_t FakeDesktop::listingCalls() const {
  std::scoped_lock hold(shared_->lock);
  return shared_->listingCalls;
}

std::expected<std::vector<DisplayInfo>, DesktopError> FakeDesktop::displays() {
  std::scoped_lock hold(shared_->lock);
  ++shared_->listingCalls;
  if (shared_->listingFailure) return std::unexpected(*shared_->listingFailure);
  return shared_->displays;
}

std::expected<std::vector<WindowInfo>, DesktopError> FakeDesktop::windows() {
  std::scoped_lock hold(shared_->lock);
  ++shared_->listingCalls;
  if (shared_->listingFailure) return std::unexpected(*shared_->listingFailure);
  return shared_->windows;
}

std::optional<WindowInfo> FakeDesktop::activeWindow() {
  std::scoped_lock hold(shared_->lock);
  if (!shared_->activeWindowID) return std::nullopt;
  const auto found = std::ranges::find(shared_->windows, *shared_->activeWindowID, &WindowInfo::id);
  if (found == shared_->windows.end()) return std::nullopt;
  return *found;
}

std::optional<PointF> FakeDesktop::pointerLocation() {
  std::scoped_lock hold(shared_->lock);
  return shared_->pointer;
}

bool FakeDesktop::canReadScreen() {
  std::scoped_lock hold(shared_->lock);
  return shared_->screenReadable;
}

bool FakeDesktop::hasRawInput() {
  std::scoped_lock hold(shared_->lock);
  return shared_->rawInput;
}

std::expected<std::unique_ptr<InputMonitor>, DesktopError> FakeDesktop::monitorInput(InputHandlers handlers) {
  std::scoped_lock hold(shared_->lock);
  if (shared_->monitorFailure) return std::unexpected(*shared_->monitorFailure);
  auto monitor = std::make_unique<Monitor>(shared_);
  shared_->monitors.emplace_back(monitor.get(), std::move(handlers));
  return monitor;
}

}  // namespace vx
