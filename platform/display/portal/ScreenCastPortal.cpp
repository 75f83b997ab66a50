#include "platform/display/portal/ScreenCastPortal.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

#include <random>

namespace vx {
namespace {

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* screenCastInterface = "org.freedesktop.portal.ScreenCast";
// Calls that answer at once (the dialog's wait is the Response signal's).
constexpr int callTimeoutMs = 10'000;
// Keep the choice until the person revokes it.
constexpr std::uint32_t persistUntilRevoked = 2;

struct GObjectRelease {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

struct GVariantRelease {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
using GVariantPtr = std::unique_ptr<GVariant, GVariantRelease>;

struct GErrorRelease {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorRelease>;

bool meansNoPortal(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS);
}

PortalError callError(const GError* error) {
  if (meansNoPortal(error)) return PortalError::portalMissing();
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
    return PortalError::timedOut();
  return PortalError::failed(error->message);
}

std::expected<GObjectPtr<GDBusConnection>, PortalError> connectBus(const std::optional<std::string>& busAddress) {
  GError* raw = nullptr;
  gchar* address = busAddress ? g_strdup(busAddress->c_str()) : g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw);
  if (!address) {
    if (raw) g_error_free(raw);
    return std::unexpected(PortalError::busUnavailable());
  }
  // A connection of our own, so that closing a session never touches another user of the bus.
  GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
      address,
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &raw);
  g_free(address);
  GErrorPtr error(raw);
  if (!connection) return std::unexpected(PortalError::busUnavailable());
  g_dbus_connection_set_exit_on_close(connection, FALSE);
  return GObjectPtr<GDBusConnection>(connection);
}

std::uint32_t propertyOf(GDBusConnection* connection, const char* interface, const char* name, GError** error) {
  GVariantPtr reply(g_dbus_connection_call_sync(connection, portalName, portalPath, "org.freedesktop.DBus.Properties",
                                                "Get", g_variant_new("(ss)", interface, name), G_VARIANT_TYPE("(v)"),
                                                G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, error));
  if (!reply) return 0;
  GVariantPtr value;
  {
    GVariant* inner = nullptr;
    g_variant_get(reply.get(), "(v)", &inner);
    value.reset(inner);
  }
  return g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32) ? g_variant_get_uint32(value.get()) : 0;
}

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
  versions.globalShortcuts = propertyOf(connection, "org.freedesktop.portal.GlobalShortcuts", "version", nullptr);
  return versions;
}

// A token of letters and digits for the portal's request and session paths.
std::string newToken() {
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string token = "vexmara_";
  for (int i = 0; i < 12; ++i) token += digits[random() % (sizeof(digits) - 1)];
  return token;
}

// One portal request: the call returns a Request object whose Response signal carries the answer,
// maybe minutes later when the portal shows a dialog. Waited for on a main context of this call's
// own, so that no other loop of the process is needed.
class PortalRequest {
 public:
  explicit PortalRequest(GDBusConnection* connection) : connection_(connection), token_(newToken()) {
    std::string sender = g_dbus_connection_get_unique_name(connection) + 1;  // without the ':'
    for (char& ch : sender) {
      if (ch == '.') ch = '_';
    }
    path_ = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token_;
  }

  const std::string& token() const { return token_; }

  // `options` is the call's a{sv} builder, which gets the handle token here. On success the
  // Response's results.
  std::expected<GVariantPtr, PortalError> call(const char* method, GVariant* leading, GVariantBuilder* options,
                                               std::chrono::milliseconds timeout) {
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token_.c_str()));
    GVariant* arguments = leading ? g_variant_new("(@o@a{sv})", leading, g_variant_builder_end(options))
                                  : g_variant_new("(@a{sv})", g_variant_builder_end(options));
    return await(method, arguments, timeout);
  }

  std::expected<GVariantPtr, PortalError> callStart(GVariant* session, GVariantBuilder* options,
                                                    std::chrono::milliseconds timeout) {
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token_.c_str()));
    return await("Start", g_variant_new("(@os@a{sv})", session, "", g_variant_builder_end(options)), timeout);
  }

 private:
  struct Answer {
    bool done = false;
    std::uint32_t response = 2;
    GVariantPtr results;
  };

  std::expected<GVariantPtr, PortalError> await(const char* method, GVariant* arguments,
                                                std::chrono::milliseconds timeout) {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Answer answer;
    // Subscribed before the call, so that an answer given at once is not missed.
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection_, portalName, "org.freedesktop.portal.Request", "Response", path_.c_str(), nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
           gpointer data) {
          auto* seen = static_cast<Answer*>(data);
          GVariant* results = nullptr;
          g_variant_get(parameters, "(u@a{sv})", &seen->response, &results);
          seen->results.reset(results);
          seen->done = true;
        },
        &answer, nullptr);
    GError* raw = nullptr;
    GVariantPtr reply(g_dbus_connection_call_sync(connection_, portalName, portalPath, screenCastInterface, method,
                                                  arguments, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
                                                  callTimeoutMs, nullptr, &raw));
    std::expected<GVariantPtr, PortalError> result = std::unexpected(PortalError::timedOut());
    if (!reply) {
      GErrorPtr error(raw);
      result = std::unexpected(callError(error.get()));
    } else {
      bool timedOut = false;
      GSource* timer = g_timeout_source_new(static_cast<guint>(timeout.count()));
      g_source_set_callback(
          timer, [](gpointer flag) -> gboolean { *static_cast<bool*>(flag) = true; return G_SOURCE_REMOVE; },
          &timedOut, nullptr);
      g_source_attach(timer, context);
      while (!answer.done && !timedOut) g_main_context_iteration(context, TRUE);
      g_source_destroy(timer);
      g_source_unref(timer);
      if (answer.done) {
        if (answer.response == 0) {
          result = std::move(answer.results);
        } else if (answer.response == 1) {
          result = std::unexpected(PortalError::refused());
        } else {
          result = std::unexpected(PortalError::failed(std::string(method) + " was not carried out"));
        }
      } else {
        // The dialog is still open: closing the request takes it down.
        g_dbus_connection_call(connection_, portalName, path_.c_str(), "org.freedesktop.portal.Request", "Close",
                               nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
      }
    }
    g_dbus_connection_signal_unsubscribe(connection_, subscription);
    g_main_context_pop_thread_default(context);
    // What is still queued for the context (the subscription's last reference) goes with it.
    while (g_main_context_pending(context)) g_main_context_iteration(context, FALSE);
    g_main_context_unref(context);
    return result;
  }

  GDBusConnection* connection_;
  std::string token_;
  std::string path_;
};

std::optional<std::string> stringIn(GVariant* results, const char* key) {
  const gchar* value = nullptr;
  if (!g_variant_lookup(results, key, "&s", &value) && !g_variant_lookup(results, key, "&o", &value)) return std::nullopt;
  return std::string(value);
}

class PortalScreenCastSession final : public ScreenCastSession {
 public:
  PortalScreenCastSession(GObjectPtr<GDBusConnection> connection, std::string path)
      : connection_(std::move(connection)), path_(std::move(path)) {}
  ~PortalScreenCastSession() override {
    GVariantPtr closed(g_dbus_connection_call_sync(connection_.get(), portalName, path_.c_str(),
                                                   "org.freedesktop.portal.Session", "Close", nullptr, nullptr,
                                                   G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr));
    g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  }

  const ScreenCastStreamInfo& stream() const override { return stream_; }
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
  auto connection = connectBus(busAddress);
  if (!connection) return std::unexpected(connection.error());
  auto versions = probeOn(connection->get());
  g_dbus_connection_close_sync(connection->get(), nullptr, nullptr);
  return versions;
}

std::expected<std::unique_ptr<ScreenCastSession>, PortalError> start(const ScreenCastRequest& request,
                                                                     const std::optional<std::string>& busAddress) {
  auto connection = connectBus(busAddress);
  if (!connection) return std::unexpected(connection.error());
  auto versions = probeOn(connection->get());
  if (!versions) return std::unexpected(versions.error());
  GDBusConnection* bus = connection->get();

  GVariantBuilder options;
  PortalRequest create(bus);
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
  session->cursorMode_ = versions->preferredCursorMode();
  PortalRequest select(bus);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(types));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
  if (versions->cursorModes != 0)
    g_variant_builder_add(&options, "{sv}", "cursor_mode",
                          g_variant_new_uint32(static_cast<std::uint32_t>(session->cursorMode_)));
  // Restore tokens came with version 4.
  if (versions->screenCast >= 4) {
    g_variant_builder_add(&options, "{sv}", "persist_mode", g_variant_new_uint32(persistUntilRevoked));
    if (request.restoreToken && !request.restoreToken->empty())
      g_variant_builder_add(&options, "{sv}", "restore_token", g_variant_new_string(request.restoreToken->c_str()));
  }
  auto selected = select.call("SelectSources", g_variant_new_object_path(session->path().c_str()), &options,
                              std::chrono::milliseconds(callTimeoutMs));
  if (!selected) return std::unexpected(selected.error());

  PortalRequest begin(bus);
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  auto started = begin.callStart(g_variant_new_object_path(session->path().c_str()), &options, request.timeout);
  if (!started) return std::unexpected(started.error());
  auto stream = firstStream(started->get());
  if (!stream) return std::unexpected(PortalError::failed("the portal gave no stream"));
  session->stream_ = *stream;
  session->restoreToken_ = stringIn(started->get(), "restore_token");
  return session;
}

}  // namespace ScreenCastPortal

}  // namespace vx
