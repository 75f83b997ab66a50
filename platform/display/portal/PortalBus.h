#pragma once
// What every call to the desktop portal over GDBus shares: a bus connection of our own, the
// portal's D-Bus errors as PortalErrors, and the Request object whose Response signal carries a
// call's answer (maybe minutes later, when the portal shows a dialog). Used by the portal clients
// of this folder only.

#include <gio/gio.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "platform/display/portal/PortalError.h"

namespace vx::PortalBus {

inline constexpr const char* portalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
// Calls that answer at once (a dialog's wait is the Response signal's).
inline constexpr int callTimeoutMs = 10'000;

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

// The error a failed call means: no portal, no answer in time, or the portal's own text.
PortalError callError(const GError* error);

// A connection of our own (`busAddress` absent: the session bus), so that closing it never
// touches another user of the bus.
std::expected<GObjectPtr<GDBusConnection>, PortalError> connect(const std::optional<std::string>& busAddress);

// A uint32 property of the portal's `interface`; 0 when it is not one.
std::uint32_t propertyOf(GDBusConnection* connection, const char* interface, const char* name, GError** error);

// A token of letters and digits for the portal's request and session paths.
std::string newToken();

// Where the portal puts an object of this connection's named by `token` ("request", "session").
std::string objectPath(GDBusConnection* connection, const char* kind, const std::string& token);

// One portal request: the call returns a Request object whose Response signal carries the answer,
// maybe minutes later when the portal shows a dialog. Waited for on a main context of this call's
// own, so that no other loop of the process is needed.
class PortalRequest {
 public:
  PortalRequest(GDBusConnection* connection, const char* interface)
      : connection_(connection), interface_(interface), token_(newToken()) {
    path_ = objectPath(connection, "request", token_);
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

  // Any other call: `arguments` carries the a{sv} options with this request's handle token in
  // them (addHandleToken).
  void addHandleToken(GVariantBuilder* options) const {
    g_variant_builder_add(options, "{sv}", "handle_token", g_variant_new_string(token_.c_str()));
  }
  std::expected<GVariantPtr, PortalError> await(const char* method, GVariant* arguments,
                                                std::chrono::milliseconds timeout);

 private:
  GDBusConnection* connection_;
  const char* interface_;
  std::string token_;
  std::string path_;
};

}  // namespace vx::PortalBus
