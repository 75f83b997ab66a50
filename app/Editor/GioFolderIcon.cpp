// The folder icon through GIO's file metadata. GLib's headers stay in this one file.
#include <gio/gio.h>

#include "app/Editor/FolderIcon.h"

namespace vx {

namespace {

class GioFolderIcon final : public FolderIcon {
 public:
  bool set(const std::filesystem::path& folder, const std::filesystem::path& image) override {
    GFile* file = g_file_new_for_path(folder.c_str());
    GFile* icon = g_file_new_for_path(image.c_str());
    gchar* uri = g_file_get_uri(icon);
    GError* error = nullptr;
    const gboolean done = g_file_set_attribute_string(file, "metadata::custom-icon", uri, G_FILE_QUERY_INFO_NONE,
                                                      nullptr, &error);
    if (error) g_error_free(error);
    g_free(uri);
    g_object_unref(icon);
    g_object_unref(file);
    return done == TRUE;
  }
};

}  // namespace

FolderIcon& FolderIcon::gio() {
  static GioFolderIcon instance;
  return instance;
}

}  // namespace vx
