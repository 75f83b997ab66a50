#include "platform/display/portal/ScreenCastPortal.h"

#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <mutex>

#include "platform/display/portal/PortalBus.h"

namespace vx {
namespace {

constexpr const char* screenCastInterface = "org.freedesktop.portal.ScreenCast";
// Keep the choice until the person revokes it.
constexpr std::uint32_t persistUntilRevoked = 2;

using namespace PortalBus;

std::expected<PortalVersions, PortalError> probeOn(GDBusConnection* connection) {
  PortalVersions versions;
  GError* raw = nullptr;
  versions.screenCast = propertyOf(connection, screenCastInterface, "version", &raw);
  if (raw) {
    GErrorPtr error(raw);
    return std::unexpected(callError(error.get()));
  }
  versions.sourceTypes = propertyOf(connection, screenCastInterface, "AvailableSourceTypes", nullptr);
  versions.cursorModes = propertyOf(connection, screenCastInterface, "AvailableCursorModes", nullptr);
  versions.globalShortcuts =
      propertyOf(connection, "org.freedesktop.portal.GlobalShortcuts", "version", nullptr);
  return versions;
}

std::optional<std::string> stringIn(GVariant* results, const char* key) {
  const gchar* value = nullptr;
  if (!g_variant_lookup(results, key, "&s", &value) && !g_variant_lookup(results, key, "&o", &value))
    return std::nullopt;
  return std::string(value);
}

class PortalScreenCastSession final : public ScreenCastSession {
 public:
  PortalScreenCastSession(GObjectPtr<GDBusConnection> connection, std::string path)
      : connection_(std::move(connection)), path_(std::move(path)), context_(g_main_context_new()) {
    // The signal is queued on a context of the session's own, looked at by hasClosed(), so that
    // no loop of the process need run for it.
    g_main_context_push_thread_default(context_);
    closedSubscription_ = g_dbus_connection_signal_subscribe(
        connection_.get(), portalName, "org.freedesktop.portal.Session", "Closed", path_.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
           gpointer self) { static_cast<PortalScreenCastSession*>(self)->closed_ = true; },
        this, nullptr);
    g_main_context_pop_thread_default(context_);
  }
  ~PortalScreenCastSession() override {
    g_dbus_connection_signal_unsubscribe(connection_.get(), closedSubscription_);
    GVariantPtr closed(g_dbus_connection_call_sync(
        connection_.get(), portalName, path_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
        nullptr, G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr));
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    // Signals queued before the unsubscription still name this session.
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
  }

  const ScreenCastStreamInfo& stream() const override { return stream_; }

  bool hasClosed() override {
    std::lock_guard lock(contextLock_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    return closed_;
  }
  CursorMode cursorMode() const override { return cursorMode_; }
  const std::optional<std::string>& restoreToken() const override { return restoreToken_; }

  std::expected<int, PortalError> openPipeWireRemote() override {
    GUnixFDList* fds = nullptr;
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_with_unix_fd_list_sync(
        connection_.get(), portalName, portalPath, screenCastInterface, "OpenPipeWireRemote",
        g_variant_new("(oa{sv})", path_.c_str(), nullptr), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE,
        callTimeoutMs, nullptr, &fds, nullptr, &raw));
    GObjectPtr<GUnixFDList> list(fds);
    if (!reply) {
      GErrorPtr error(raw);
      return std::unexpected(callError(error.get()));
    }
    gint32 index = -1;
    g_variant_get(reply.get(), "(h)", &index);
    const int fd = list ? g_unix_fd_list_get(list.get(), index, &raw) : -1;
    if (fd < 0) {
      GErrorPtr error(raw);
      return std::unexpected(PortalError::failed(error ? error->message : "no PipeWire remote"));
    }
    return fd;
  }

  const std::string& path() const { return path_; }
  GDBusConnection* connection() const { return connection_.get(); }
  ScreenCastStreamInfo stream_{};
  CursorMode cursorMode_ = CursorMode::embedded;
  std::optional<std::string> restoreToken_{};

 private:
  GObjectPtr<GDBusConnection> connection_;
  std::string path_;
  GMainContext* context_;
  std::mutex contextLock_;
  guint closedSubscription_ = 0;
  bool closed_ = false;
};

std::optional<ScreenCastStreamInfo> firstStream(GVariant* results) {
  GVariantPtr streams(g_variant_lookup_value(results, "streams", G_VARIANT_TYPE("a(ua{sv})")));
  if (!streams || g_variant_n_children(streams.get()) == 0) return std::nullopt;
  GVariantPtr first(g_variant_get_child_value(streams.get(), 0));
  ScreenCastStreamInfo info;
  GVariant* properties = nullptr;
  g_variant_get(first.get(), "(u@a{sv})", &info.nodeId, &properties);
  GVariantPtr owned(properties);
  g_variant_lookup(properties, "position", "(ii)", &info.x, &info.y);
  g_variant_lookup(properties, "size", "(ii)", &info.width, &info.height);
  g_variant_lookup(properties, "source_type", "u", &info.sourceType);
  return info;
}

}  // namespace

namespace ScreenCastPortal {

std::expected<PortalVersions, PortalError> probe(const std::optional<std::string>& busAddress) {
  auto connection = PortalBus::connect(busAddress);
  if (!connection) return std::unexpected(connection.error());
  auto versions = probeOn(connection->get());
  g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
  return versions;
}

std::expected<std::unique_ptr<ScreenCastSession>, PortalError> start(
    const ScreenCastRequest& request, const std::optional<std::string>& busAddress) {
  auto connection = PortalBus::connect(busAddress);
  if (!connection) return std::unexpected(connection.error());
  auto versions = probeOn(connection->get());
  if (!versions) return std::unexpected(versions.error());
  GDBusConnection* bus = connection->get();

  GVariantBuilder options;
  PortalRequest create(bus, screenCastInterface);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string(newToken().c_str()));
  auto created = create.call("CreateSession", nullptr, &options, std::chrono::milliseconds(callTimeoutMs));
  if (!created) return std::unexpected(created.error());
  const auto sessionPath = stringIn(created->get(), "session_handle");
  if (!sessionPath || !g_variant_is_object_path(sessionPath->c_str()))
    return std::unexpected(PortalError::failed("CreateSession gave no session"));
  auto session = std::make_unique<PortalScreenCastSession>(std::move(*connection), *sessionPath);

  const bool offersWindows = (versions->sourceTypes & ScreenCastSourceType::window) != 0;
  const std::uint32_t types =
      request.allowsWindows && offersWindows ? ScreenCastSourceType::window : ScreenCastSourceType::monitor;
  session->cursorMode_ = request.embedsCursor && versions->offers(CursorMode::embedded)
                             ? CursorMode::embedded
                             : versions->preferredCursorMode();
  PortalRequest select(bus, screenCastInterface);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(types));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
  if (versions->cursorModes != 0)
    g_variant_builder_add(&options, "{sv}", "cursor_mode",
                          g_variant_new_uint32(static_cast<std::uint32_t>(session->cursorMode_)));
  // Restore tokens came with version 4.
  if (versions->screenCast >= 4) {
    g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(persistUntilRevoked));
    // A token that is not UTF-8 cannot be a D-Bus string: the portal asks the person again.
    if (request.restoreToken && !request.restoreToken->empty() &&
        g_utf8_validate(request.restoreToken->data(), static_cast<gssize>(request.restoreToken->size()),
                        nullptr))
      g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(request.restoreToken->c_str()));
  }
  auto selected = select.call("SelectSources", g_variant_new_object_path(session->path().c_str()), &options,
                              std::chrono::milliseconds(callTimeoutMs));
  if (!selected) return std::unexpected(selected.error());

  PortalRequest begin(bus, screenCastInterface);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  auto started =
      begin.callStart(g_variant_new_object_path(session->path().c_str()), &options, request.timeout);
  if (!started) return std::unexpected(started.error());
  auto stream = firstStream(started->get());
  if (!stream) return std::unexpected(PortalError::failed("the portal gave no stream"));
  // Where only monitors were asked for the stream is a monitor's, whatever the portal names it
  // (wlroots' names every stream a window).
  if (types == ScreenCastSourceType::monitor) stream->sourceType = ScreenCastSourceType::monitor;
  session->stream_ = *stream;
  session->restoreToken_ = stringIn(started->get(), "restore_token");
  return session;
}

}  // namespace ScreenCastPortal

}  // namespace vx
