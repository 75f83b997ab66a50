#include "platform/display/portal/PortalHotKeys.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/display/portal/PortalBus.h"

namespace vx::PortalHotKeys {
namespace {

using namespace PortalBus;

constexpr const char* shortcutsInterface = "org.freedesktop.portal.GlobalShortcuts";

std::optional<HotKey> keyOf(std::string_view id) {
  for (const HotKey key : {HotKey::one, HotKey::two}) {
    if (id == shortcutID(key)) return key;
  }
  return std::nullopt;
}

// The trigger in the notation the portal reads ("CTRL+SHIFT+1").
std::string preferredTrigger(HotKey key) { return key == HotKey::one ? "CTRL+SHIFT+1" : "CTRL+SHIFT+2"; }

std::string description(HotKey key) {
  return key == HotKey::one ? "Pause or resume the recording" : "Stop the recording";
}

// Both shortcuts, bound once when the session opens.
constexpr HotKey allKeys[] = {HotKey::one, HotKey::two};
// How long registering waits for the desktop's answer to the binding; a desktop that asks the
// person answers later, and a shortcut it then keeps back is reported at the next registering.
constexpr auto bindingPatience = std::chrono::seconds(2);

// What the session's threads share; it may outlive the object while a binding is still asked.
struct Shared {
  Shared(GObjectPtr<GDBusConnection> connection, std::string session)
      : connection(std::move(connection)), session(std::move(session)) {}
  GObjectPtr<GDBusConnection> connection;
  const std::string session;
  std::mutex mutex;
  std::condition_variable answered;
  // The keys the desktop gave; absent until it has answered.
  std::optional<std::vector<HotKey>> given;
  std::map<HotKey, std::function<void()>> actions;

  bool isGiven(HotKey key) const {
    return !given || std::find(given->begin(), given->end(), key) != given->end();
  }
};

// BindShortcuts: the keys the desktop gave, which may be fewer than asked for; none when it failed.
std::vector<HotKey> bind(Shared& shared) {
  GVariantBuilder shortcuts;
  g_variant_builder_init(&shortcuts, G_VARIANT_TYPE("a(sa{sv})"));
  for (const HotKey key : allKeys) {
    GVariantBuilder properties;
    g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&properties, "{sv}", "description", g_variant_new_string(description(key).c_str()));
    g_variant_builder_add(&properties, "{sv}", "preferred_trigger", g_variant_new_string(preferredTrigger(key).c_str()));
    g_variant_builder_add(&shortcuts, "(sa{sv})", shortcutID(key).c_str(), &properties);
  }
  PortalRequest request(shared.connection.get(), shortcutsInterface);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  request.addHandleToken(&options);
  // The desktop may ask the person, who may take a while.
  auto answer = request.await(
      "BindShortcuts", g_variant_new("(oa(sa{sv})sa{sv})", shared.session.c_str(), &shortcuts, "", &options),
      std::chrono::minutes(5));
  std::vector<HotKey> given;
  if (!answer) return given;
  GVariantPtr list(g_variant_lookup_value(answer->get(), "shortcuts", G_VARIANT_TYPE("a(sa{sv})")));
  if (!list) return given;
  for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
    const gchar* id = nullptr;
    g_variant_get_child(list.get(), i, "(&s@a{sv})", &id, nullptr);
    if (const auto key = id ? keyOf(id) : std::nullopt) given.push_back(*key);
  }
  return given;
}

class GlobalShortcuts final : public HotKeys {
 public:
  GlobalShortcuts(GObjectPtr<GDBusConnection> connection, std::string session, MainQueue& mainQueue)
      : shared_(std::make_shared<Shared>(std::move(connection), std::move(session))), mainQueue_(mainQueue) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // Subscribed with the listening thread's context as the default, so that the signal is
    // delivered there.
    g_main_context_push_thread_default(context_);
    subscription_ = g_dbus_connection_signal_subscribe(
        shared_->connection.get(), portalName, shortcutsInterface, "Activated", portalPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) { static_cast<GlobalShortcuts*>(data)->activated(parameters); },
        this, nullptr);
    g_main_context_pop_thread_default(context_);
    listener_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
    // Bound away from the caller's thread (the main one), which a desktop's dialog would hold up.
    std::thread([shared = shared_] {
      auto given = bind(*shared);
      std::lock_guard lock(shared->mutex);
      std::erase_if(shared->actions, [&](const auto& entry) {
        return std::find(given.begin(), given.end(), entry.first) == given.end();
      });
      shared->given = std::move(given);
      shared->answered.notify_all();
    }).detach();
  }

  ~GlobalShortcuts() override {
    g_dbus_connection_signal_unsubscribe(shared_->connection.get(), subscription_);
    // Quit from within the loop: a quit before it ran would be lost.
    g_main_context_invoke(
        context_,
        [](gpointer loop) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(loop));
          return G_SOURCE_REMOVE;
        },
        loop_);
    listener_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    // Closing the session also ends a binding still asked; the connection goes with the last user.
    GVariantPtr closed(g_dbus_connection_call_sync(shared_->connection.get(), portalName, shared_->session.c_str(),
                                                   "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr));
  }

  std::expected<std::vector<HotKeyError>, DesktopError> registerBindings(std::vector<HotKeyBinding> bindings) override {
    std::unique_lock lock(shared_->mutex);
    shared_->answered.wait_for(lock, bindingPatience, [&] { return shared_->given.has_value(); });
    std::vector<HotKeyError> refused;
    shared_->actions.clear();
    for (HotKeyBinding& binding : bindings) {
      if (!shared_->isGiven(binding.key)) {
        refused.emplace_back(HotKeyError::Kind::notGivenByDesktop, binding.key);
        continue;
      }
      shared_->actions[binding.key] = std::move(binding.action);
    }
    return refused;
  }

  void unregisterAll() override {
    // The desktop keeps the binding for the session; without an action a press does nothing.
    std::lock_guard lock(shared_->mutex);
    shared_->actions.clear();
  }

  std::vector<HotKey> registered() const override {
    std::lock_guard lock(shared_->mutex);
    std::vector<HotKey> keys;
    for (const auto& [key, action] : shared_->actions) keys.push_back(key);
    return keys;
  }

 private:
  void activated(GVariant* parameters) {
    const gchar* session = nullptr;
    const gchar* id = nullptr;
    g_variant_get(parameters, "(&o&sta{sv})", &session, &id, nullptr, nullptr);
    if (!session || shared_->session != session || !id) return;
    const auto key = keyOf(id);
    if (!key) return;
    mainQueue_.async([shared = shared_, key = *key] {
      std::function<void()> action;
      {
        std::lock_guard lock(shared->mutex);
        const auto found = shared->actions.find(key);
        if (found == shared->actions.end()) return;
        action = found->second;
      }
      action();
    });
  }

  std::shared_ptr<Shared> shared_;
  MainQueue& mainQueue_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  guint subscription_ = 0;
  std::thread listener_;
};

}  // namespace

std::expected<std::unique_ptr<HotKeys>, PortalError> open(MainQueue& mainQueue,
                                                          const std::optional<std::string>& busAddress) {
  auto connection = PortalBus::connect(busAddress);
  if (!connection) return std::unexpected(connection.error());
  GError* raw = nullptr;
  const std::uint32_t version = propertyOf(connection->get(), shortcutsInterface, "version", &raw);
  if (raw || version < 1) {
    GErrorPtr error(raw);
    g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
    return std::unexpected(error ? callError(error.get()) : PortalError::portalMissing());
  }
  PortalRequest request(connection->get(), shortcutsInterface);
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(newToken().c_str()));
  auto created = request.call("CreateSession", nullptr, &options, std::chrono::milliseconds(callTimeoutMs));
  if (!created) {
    g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
    return std::unexpected(created.error());
  }
  const gchar* session = nullptr;
  if (!g_variant_lookup(created->get(), "session_handle", "&s", &session) &&
      !g_variant_lookup(created->get(), "session_handle", "&o", &session)) {
    g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
    return std::unexpected(PortalError::failed("CreateSession gave no session"));
  }
  return std::make_unique<GlobalShortcuts>(std::move(*connection), std::string(session), mainQueue);
}

}  // namespace vx::PortalHotKeys
