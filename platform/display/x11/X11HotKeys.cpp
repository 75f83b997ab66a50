#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/display/HotKeys.h"
#include "platform/display/x11/HotKeyPress.h"
#include "platform/display/x11/XcbConnection.h"

namespace vx {
namespace {

constexpr xcb_keysym_t kDigitOne = 0x31;
constexpr xcb_keysym_t kDigitTwo = 0x32;
constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr std::uint16_t kCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;

// What the keyboard map says now: the keycodes of the main-block digits and the modifier that
// carries Num Lock.
struct KeyboardLayout {
  xcb_keycode_t one = 0;
  xcb_keycode_t two = 0;
  std::uint16_t numLockMask = XCB_MOD_MASK_2;

  xcb_keycode_t keycodeOf(HotKey key) const { return key == HotKey::one ? one : two; }
};

std::optional<KeyboardLayout> readLayout(xcb_connection_t* c) {
  const xcb_setup_t* setup = xcb_get_setup(c);
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(
      xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
  XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
      xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
  if (!mapping || !modifiers) return std::nullopt;
  KeyboardLayout layout;
  xcb_keycode_t numLock = 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int perKeycode = mapping->keysyms_per_keycode;
  // The unshifted and shifted symbols: some layouts have the digit on the shifted level.
  for (int level = 0; level < std::min(perKeycode, 2); ++level) {
    for (int k = 0; k < count; ++k) {
      const xcb_keysym_t sym = syms[k * perKeycode + level];
      const auto keycode = static_cast<xcb_keycode_t>(setup->min_keycode + k);
      if (sym == kDigitOne && layout.one == 0) layout.one = keycode;
      if (sym == kDigitTwo && layout.two == 0) layout.two = keycode;
      if (sym == kNumLock && numLock == 0) numLock = keycode;
    }
  }
  const xcb_keycode_t* held = xcb_get_modifier_mapping_keycodes(modifiers.get());
  const int perModifier = modifiers->keycodes_per_modifier;
  for (int m = 0; m < 8 && numLock != 0; ++m) {
    for (int i = 0; i < perModifier; ++i) {
      if (held[m * perModifier + i] == numLock) {
        layout.numLockMask = static_cast<std::uint16_t>(1u << m);
        m = 8;
        break;
      }
    }
  }
  return layout;
}

// Every state of the lock keys, so the shortcut works with Caps Lock or Num Lock on.
std::array<std::uint16_t, 4> variants(std::uint16_t numLockMask) {
  return {kCtrlShift, static_cast<std::uint16_t>(kCtrlShift | XCB_MOD_MASK_LOCK),
          static_cast<std::uint16_t>(kCtrlShift | numLockMask),
          static_cast<std::uint16_t>(kCtrlShift | XCB_MOD_MASK_LOCK | numLockMask)};
}

class X11HotKeys final : public HotKeys {
 public:
  X11HotKeys(XcbConnection connection, MainQueue& mainQueue)
      : connection_(std::move(connection)), registry_(std::make_shared<Registry>()) {
    xcb_connection_t* c = connection_.get();
    // A window of our own, which nobody else sees: the message that ends the reading thread is
    // sent to it.
    wake_ = xcb_generate_id(c);
    xcb_create_window(c, 0, wake_, connection_.root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_flush(c);
    thread_ = std::thread([c, wake = wake_, &mainQueue, registry = std::weak_ptr<Registry>(registry_)] {
      read(c, wake, mainQueue, registry);
    });
  }

  ~X11HotKeys() override {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = wake_;
    message.type = XCB_ATOM_NONE;
    xcb_send_event(connection_.get(), 0, wake_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(connection_.get());
    thread_.join();
  }

  std::expected<std::vector<HotKeyError>, DesktopError> registerBindings(
      std::vector<HotKeyBinding> bindings) override {
    unregisterAll();
    xcb_connection_t* c = connection_.get();
    const auto layout = readLayout(c);
    if (!layout) return std::unexpected(DesktopError::connectionLost());
    registry_->numLockMask = layout->numLockMask;
    std::vector<HotKeyError> refused;
    for (HotKeyBinding& binding : bindings) {
      const xcb_keycode_t keycode = layout->keycodeOf(binding.key);
      if (keycode == 0) {
        refused.emplace_back(HotKeyError::Kind::keyMissing, binding.key);
        continue;
      }
      const auto modifiers = variants(layout->numLockMask);
      std::array<xcb_void_cookie_t, 4> cookies{};
      for (std::size_t i = 0; i < modifiers.size(); ++i) {
        cookies[i] = xcb_grab_key_checked(c, 1, connection_.root(), modifiers[i], keycode, XCB_GRAB_MODE_ASYNC,
                                          XCB_GRAB_MODE_ASYNC);
      }
      bool taken = true;
      bool otherError = false;
      for (const xcb_void_cookie_t& cookie : cookies) {
        XcbReply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
        if (error) {
          taken = false;
          otherError = otherError || error->error_code != XCB_ACCESS;
        }
      }
      if (connection_.hasFailed() || otherError) return std::unexpected(DesktopError::connectionLost());
      if (!taken) {
        // Half a shortcut would work only with some lock keys on: give back what we got.
        ungrab(keycode, layout->numLockMask);
        refused.emplace_back(HotKeyError::Kind::heldByAnotherApplication, binding.key);
        continue;
      }
      registry_->grabs.push_back({binding.key, keycode, std::move(binding.action)});
    }
    xcb_flush(c);
    return refused;
  }

  void unregisterAll() override {
    for (const Grab& grab : registry_->grabs) ungrab(grab.keycode, registry_->numLockMask);
    registry_->grabs.clear();
    xcb_flush(connection_.get());
  }

  std::vector<HotKey> registered() const override {
    std::vector<HotKey> keys;
    for (const Grab& grab : registry_->grabs) keys.push_back(grab.key);
    return keys;
  }

 private:
  struct Grab {
    HotKey key;
    xcb_keycode_t keycode;
    std::function<void()> action;
  };
  // Main thread only: the reading thread hands presses over, never looks in.
  struct Registry {
    std::vector<Grab> grabs;
    std::uint16_t numLockMask = XCB_MOD_MASK_2;
  };

  void ungrab(xcb_keycode_t keycode, std::uint16_t numLockMask) {
    // Ungrabbing gives back only this client's grabs, never another application's.
    for (std::uint16_t modifiers : variants(numLockMask)) {
      xcb_ungrab_key(connection_.get(), keycode, connection_.root(), modifiers);
    }
  }

  static void read(xcb_connection_t* c, xcb_window_t wake, MainQueue& mainQueue,
                   const std::weak_ptr<Registry>& registry) {
    // A lost connection ends the events too (null).
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
      XcbReply<xcb_generic_event_t> owned(event);
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
          reinterpret_cast<const xcb_client_message_event_t*>(event)->window == wake) {
        return;
      }
      const auto press = hotKeyPressOf(*event);
      if (!press) continue;
      mainQueue.async([registry, press = *press] {
        const auto current = registry.lock();
        if (!current) return;
        for (const Grab& grab : current->grabs) {
          if (matchesCtrlShift(press, grab.keycode, current->numLockMask)) {
            // A copy: the action may unregister, which drops the grab it came from.
            const auto action = grab.action;
            if (action) action();
            return;
          }
        }
      });
    }
  }

  XcbConnection connection_;
  std::shared_ptr<Registry> registry_;
  xcb_window_t wake_ = XCB_NONE;
  std::thread thread_;
};

}  // namespace

std::expected<std::unique_ptr<HotKeys>, DesktopError> HotKeys::open(const std::optional<std::string>& displayName,
                                                                     MainQueue& mainQueue) {
  auto connection = XcbConnection::open(displayName);
  if (!connection) return std::unexpected(connection.error());
  return std::make_unique<X11HotKeys>(std::move(*connection), mainQueue);
}

}  // namespace vx
