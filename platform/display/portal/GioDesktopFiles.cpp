#include "platform/display/portal/GioDesktopFiles.h"

#include <gio/gio.h>

#include <memory>

namespace vx::GioDesktopFiles {

namespace {

constexpr int kBusTimeoutMilliseconds = 3000;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

}  // namespace

bool showInFileManager(const std::string& uri) {
  GError* rawError = nullptr;
  const std::unique_ptr<GDBusConnection, ObjectUnref> bus(
      g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &rawError));
  std::unique_ptr<GError, ErrorFree> error(rawError);
  if (!bus) return false;
  const char* uris[] = {uri.c_str(), nullptr};
  rawError = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus.get(), "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
      "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMilliseconds, nullptr, &rawError);
  error.reset(rawError);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

bool setCustomIcon(const std::filesystem::path& folder, const std::filesystem::path& image) {
  GFile* file = g_file_new_for_path(folder.c_str());
  GFile* icon = g_file_new_for_path(image.c_str());
  gchar* uri = g_file_get_uri(icon);
  GError* error = nullptr;
  const gboolean done = g_file_set_attribute_string(file, "metadata::custom-icon", uri,
                                                    G_FILE_QUERY_INFO_NONE, nullptr, &error);
  if (error) g_error_free(error);
  g_free(uri);
  g_object_unref(icon);
  g_object_unref(file);
  return done == TRUE;
}

}  // namespace vx::GioDesktopFiles
