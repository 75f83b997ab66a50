#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "support/TestXServer.h"

namespace vx {
namespace {

using testing::TestXClient;
using testing::XServerLock;

// Keysyms of the keys the tests press.
constexpr std::uint32_t XK_Return = 0xff0d, XK_a = 0x61, XK_Shift_L = 0xffe1, XK_Alt_L = 0xffe9,
                        XK_ISO_Level3_Shift = 0xfe03, XK_Mode_switch = 0xff7e;

// What a monitor delivered, from its thread.
class Received {
 public:
  InputHandlers handlers() {
    return {.onButton =
                [this](const ButtonEvent& e) {
                  std::scoped_lock hold(lock_);
                  buttons_.push_back(e);
                  changed_.notify_all();
                },
            .onKey =
                [this](const KeyEvent& e) {
                  std::scoped_lock hold(lock_);
                  keys_.push_back(e);
                  changed_.notify_all();
                }};
  }

  // Other test processes may press keys on the same server; only the events of these keycodes count.
  std::vector<KeyEvent> keysOf(const std::vector<std::uint32_t>& keycodes, std::size_t count) {
    return waitFor<KeyEvent>(keys_, count,
                             [&](const KeyEvent& e) { return std::ranges::count(keycodes, e.keycode) > 0; });
  }
  std::vector<ButtonEvent> buttons(std::size_t count) {
    return waitFor<ButtonEvent>(buttons_, count, [](const ButtonEvent& e) { return !e.isWheel(); });
  }
  std::size_t keyCount() {
    std::scoped_lock hold(lock_);
    return keys_.size();
  }

 private:
  template <class E, class Keep>
  std::vector<E> waitFor(const std::vector<E>& all, std::size_t count, Keep keep) {
    std::unique_lock hold(lock_);
    std::vector<E> kept;
    changed_.wait_for(hold, std::chrono::seconds(5), [&] {
      kept.clear();
      std::ranges::copy_if(all, std::back_inserter(kept), keep);
      return kept.size() >= count;
    });
    return kept;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<ButtonEvent> buttons_;
  std::vector<KeyEvent> keys_;
};

using X11InputMonitorTest = testing::TestDesktopFixture;

TEST_F(X11InputMonitorTest, KeysCarryTheirFirstLevelKeysymAndNameWhateverIsHeld) {
  XServerLock lock;
  TestXClient x;
  const auto ret = x.keycodeOf(XK_Return), a = x.keycodeOf(XK_a), shift = x.keycodeOf(XK_Shift_L),
             alt = x.keycodeOf(XK_Alt_L), level3 = x.keycodeOf(XK_ISO_Level3_Shift),
             modeSwitch = x.keycodeOf(XK_Mode_switch);
  ASSERT_TRUE(ret && a && shift && alt && level3 && modeSwitch) << "the test server's keymap lacks a key";

  Received received;
  auto monitor = desktop->monitorInput(received.handlers());
  ASSERT_TRUE(monitor) << monitor.error().message();
  // Shift+A reports the unshifted "a"; AltGr and Mode_switch keep names of their own beside Alt.
  const std::vector<std::pair<xcb_keycode_t, bool>> sent = {
      {ret, true}, {ret, false}, {shift, true},  {a, true},       {a, false},         {shift, false},
      {alt, true}, {alt, false}, {level3, true}, {level3, false}, {modeSwitch, true}, {modeSwitch, false}};
  for (const auto& [keycode, press] : sent) x.key(keycode, press);

  const std::vector<KeyEvent> expected = {
      {ret, XK_Return, "Return", true},
      {ret, XK_Return, "Return", false},
      {shift, XK_Shift_L, "Shift_L", true},
      {a, XK_a, "a", true},
      {a, XK_a, "a", false},
      {shift, XK_Shift_L, "Shift_L", false},
      {alt, XK_Alt_L, "Alt_L", true},
      {alt, XK_Alt_L, "Alt_L", false},
      {level3, XK_ISO_Level3_Shift, "ISO_Level3_Shift", true},
      {level3, XK_ISO_Level3_Shift, "ISO_Level3_Shift", false},
      {modeSwitch, XK_Mode_switch, "Mode_switch", true},
      {modeSwitch, XK_Mode_switch, "Mode_switch", false},
  };
  EXPECT_EQ(received.keysOf({ret, a, shift, alt, level3, modeSwitch}, expected.size()), expected);
}

TEST_F(X11InputMonitorTest, ButtonsArriveAsThePointerMappingNamesThem) {
  XServerLock lock;
  TestXClient x;
  Received received;
  auto monitor = desktop->monitorInput(received.handlers());
  ASSERT_TRUE(monitor) << monitor.error().message();

  for (const std::uint8_t b : {1, 3, 2, 8}) {
    x.button(b, true);
    x.button(b, false);
  }
  // A left-handed mapping swaps the first and third buttons; raw events carry the physical one.
  auto* current = xcb_get_pointer_mapping_reply(x.get(), xcb_get_pointer_mapping(x.get()), nullptr);
  ASSERT_NE(current, nullptr);
  std::vector<std::uint8_t> original(
      xcb_get_pointer_mapping_map(current),
      xcb_get_pointer_mapping_map(current) + xcb_get_pointer_mapping_map_length(current));
  std::free(current);
  std::vector<std::uint8_t> swapped = original;
  std::swap(swapped[0], swapped[2]);
  const auto setMapping = [&](const std::vector<std::uint8_t>& map) {
    std::free(xcb_set_pointer_mapping_reply(
        x.get(), xcb_set_pointer_mapping(x.get(), static_cast<std::uint8_t>(map.size()), map.data()),
        nullptr));
  };
  setMapping(swapped);
  x.button(1, true);
  x.button(1, false);

  const std::vector<ButtonEvent> expected = {{1, true},  {1, false}, {3, true},  {3, false}, {2, true},
                                             {2, false}, {8, true},  {8, false}, {3, true},  {3, false}};
  // Waited for before the mapping is restored: the monitor reads the mapping when told it changed.
  EXPECT_EQ(received.buttons(expected.size()), expected);
  setMapping(original);
}

TEST_F(X11InputMonitorTest, NothingArrivesOnceTheMonitorIsGone) {
  XServerLock lock;
  TestXClient x;
  const auto ret = x.keycodeOf(XK_Return);
  Received stopped, running;
  auto first = desktop->monitorInput(stopped.handlers());
  auto second = desktop->monitorInput(running.handlers());
  ASSERT_TRUE(first && second);
  first->reset();
  x.key(ret, true);
  x.key(ret, false);
  // Once the running monitor has both events, the stopped one would have had them too.
  EXPECT_EQ(running.keysOf({ret}, 2).size(), 2u);
  EXPECT_EQ(stopped.keyCount(), 0u);
}

}  // namespace
}  // namespace vx
