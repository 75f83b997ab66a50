#include "platform/display/portal/PortalBus.h"

#include <random>
#include <string_view>

namespace vx::PortalBus {
namespace {

bool meansNoPortal(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS);
}

}  // namespace

PortalError callError(const GError* error) {
  if (meansNoPortal(error)) return PortalError::portalMissing();
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT) || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_TIMEOUT) ||
      g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY))
    return PortalError::timedOut();
  return PortalError::failed(error->message);
}

std::expected<GObjectPtr<GDBusConnection>, PortalError> connect(const std::optional<std::string>& busAddress) {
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

std::string newToken() {
  static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string token = "vexmara_";
  for (int i = 0; i < 12; ++i) token += digits[random() % (sizeof(digits) - 1)];
  return token;
}

std::string objectPath(GDBusConnection* connection, const char* kind, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(connection) + 1;  // without the ':'
  for (char& ch : sender) {
    if (ch == '.') ch = '_';
  }
  std::string path = portalPath;
  for (const std::string_view part : {std::string_view(kind), std::string_view(sender), std::string_view(token)}) {
    path += '/';
    path += part;
  }
  return path;
}

std::expected<GVariantPtr, PortalError> PortalRequest::await(const char* method, GVariant* arguments,
                                                             std::chrono::milliseconds timeout) {
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  struct Answer {
  bool done = false;
  std::uint32_t response = 2;
  GVariantPtr results;
} answer;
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
  GVariantPtr reply(g_dbus_connection_call_sync(connection_, portalName, portalPath, interface_, method,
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

}  // namespace vx::PortalBus
