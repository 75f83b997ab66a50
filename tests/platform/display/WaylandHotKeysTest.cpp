#include "platform/display/portal/WaylandHotKeys.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// XWayland's shortcuts as the test sets them: which keys another program holds.
class StubHotKeys final : public HotKeys {
 public:
  explicit StubHotKeys(std::vector<HotKey> held) : held_(std::move(held)) {}
  std::expected<std::vector<HotKeyError>, DesktopError> registerBindings(std::vector<HotKeyBinding> bindings) override {
    std::vector<HotKeyError> refused;
    registered_.clear();
    for (const HotKeyBinding& binding : bindings) {
      if (std::find(held_.begin(), held_.end(), binding.key) != held_.end()) {
        refused.emplace_back(HotKeyError::Kind::heldByAnotherApplication, binding.key);
      } else {
        registered_.push_back(binding.key);
      }
    }
    return refused;
  }
  void unregisterAll() override { registered_.clear(); }
  std::vector<HotKey> registered() const override { return registered_; }

 private:
  std::vector<HotKey> held_;
  std::vector<HotKey> registered_;
};

TEST(WaylandHotKeys, EveryShortcutTakenIsReportedAsWorkingOnlyWhileOurWindowIsInFront) {
  auto keys = hotKeysOnlyWhileInFront(std::make_unique<StubHotKeys>(std::vector<HotKey>{HotKey::two}));
  const auto refused = keys->registerBindings({{HotKey::one, [] {}}, {HotKey::two, [] {}}});
  ASSERT_TRUE(refused);
  // The held one keeps its own reason; the taken one works, within limits.
  EXPECT_EQ(*refused, (std::vector<HotKeyError>{{HotKeyError::Kind::heldByAnotherApplication, HotKey::two},
                                                {HotKeyError::Kind::onlyWhileInFront, HotKey::one}}));
  EXPECT_EQ(keys->registered(), std::vector<HotKey>{HotKey::one});
  EXPECT_EQ(refused->back().message(),
            "This desktop gives the shortcut Ctrl+Shift+1 to Vexmara only while one of its windows is in front; "
            "the bar's buttons always work.");
  keys->unregisterAll();
  EXPECT_TRUE(keys->registered().empty());
}

}  // namespace
}  // namespace vx
