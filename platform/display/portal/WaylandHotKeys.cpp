#include "platform/display/portal/WaylandHotKeys.h"

#include <algorithm>

namespace vx {
namespace {

class FrontOnlyHotKeys final : public HotKeys {
 public:
  explicit FrontOnlyHotKeys(std::unique_ptr<HotKeys> xwayland) : xwayland_(std::move(xwayland)) {}

  std::expected<std::vector<HotKeyError>, DesktopError> registerBindings(std::vector<HotKeyBinding> bindings) override {
    std::vector<HotKey> keys;
    for (const HotKeyBinding& binding : bindings) keys.push_back(binding.key);
    auto refused = xwayland_->registerBindings(std::move(bindings));
    if (!refused) return refused;
    for (const HotKey key : keys) {
      const bool taken = std::none_of(refused->begin(), refused->end(),
                                      [key](const HotKeyError& error) { return error.key() == key; });
      if (taken) refused->emplace_back(HotKeyError::Kind::onlyWhileInFront, key);
    }
    return refused;
  }
  void unregisterAll() override { xwayland_->unregisterAll(); }
  std::vector<HotKey> registered() const override { return xwayland_->registered(); }

 private:
  std::unique_ptr<HotKeys> xwayland_;
};

}  // namespace

std::unique_ptr<HotKeys> hotKeysOnlyWhileInFront(std::unique_ptr<HotKeys> xwayland) {
  return std::make_unique<FrontOnlyHotKeys>(std::move(xwayland));
}

}  // namespace vx
