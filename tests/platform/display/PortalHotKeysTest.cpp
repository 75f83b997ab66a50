#include "platform/display/portal/PortalHotKeys.h"

#include <gtest/gtest.h>

#include "platform/dispatch/ManualMainQueue.h"
#include "support/FakeShortcutsPortal.h"

namespace vx::PortalHotKeysTests {
namespace {

using namespace std::chrono_literals;

TEST(PortalHotKeys, TheDesktopsGivenShortcutsRunTheirActionsOnTheMainQueueAndTheOthersAreReported) {
  testing::PrivateTestBus bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
  // The desktop gives the stop shortcut and keeps Ctrl+Shift+1 for itself.
  testing::FakeShortcutsPortal portal(bus.address(), {PortalHotKeys::shortcutID(HotKey::two)});
  ASSERT_TRUE(portal.isReady());
  ManualMainQueue main;
  auto keys = PortalHotKeys::open(main, bus.address());
  ASSERT_TRUE(keys) << keys.error().message();

  int pauses = 0, stops = 0;
  const auto bindings = [&] {
    return std::vector<HotKeyBinding>{{HotKey::one, [&] { ++pauses; }}, {HotKey::two, [&] { ++stops; }}};
  };
  const auto refused = (*keys)->registerBindings(bindings());
  ASSERT_TRUE(refused);
  EXPECT_EQ(*refused, (std::vector<HotKeyError>{{HotKeyError::Kind::notGivenByDesktop, HotKey::one}}));
  EXPECT_EQ(refused->front().message(),
            "The desktop did not give Vexmara the shortcut Ctrl+Shift+1, so it does nothing here; the bar's "
            "buttons always work.");
  EXPECT_EQ((*keys)->registered(), std::vector<HotKey>{HotKey::two});
  const auto asked = portal.requested();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].preferredTrigger, "CTRL+SHIFT+1");
  EXPECT_EQ(asked[1].preferredTrigger, "CTRL+SHIFT+2");
  EXPECT_FALSE(asked[1].description.empty());

  // A press runs on the main queue, not on the signal's thread.
  portal.activate(PortalHotKeys::shortcutID(HotKey::two));
  EXPECT_TRUE(main.runUntil([&] { return stops == 1; }, 10s));
  // A shortcut the desktop did not give, or an id that is not ours, does nothing.
  portal.activate(PortalHotKeys::shortcutID(HotKey::one));
  portal.activate("someone-else");

  // Given back (a pause of the recorder's), a press does nothing; taken again, without a second
  // binding (the desktop would ask the person again), it works again.
  (*keys)->unregisterAll();
  EXPECT_TRUE((*keys)->registered().empty());
  portal.activate(PortalHotKeys::shortcutID(HotKey::two));
  std::this_thread::sleep_for(100ms);
  main.runPending();
  EXPECT_EQ(stops, 1);
  ASSERT_TRUE((*keys)->registerBindings(bindings()));
  EXPECT_EQ(portal.bindCalls(), 1);
  portal.activate(PortalHotKeys::shortcutID(HotKey::two));
  EXPECT_TRUE(main.runUntil([&] { return stops == 2; }, 10s));
  EXPECT_EQ(pauses, 0);
}

TEST(PortalHotKeys, APortalWithoutGlobalShortcutsIsMissing) {
  testing::PrivateTestBus bus;
  ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
  ManualMainQueue main;
  const auto keys = PortalHotKeys::open(main, bus.address());
  ASSERT_FALSE(keys);
  EXPECT_EQ(keys.error(), PortalError::portalMissing());
}

}  // namespace
}  // namespace vx::PortalHotKeysTests
