#pragma once
// Giving a folder a custom icon in the file manager. Where the desktop keeps file metadata through
// GIO (GNOME Files, Nemo, Caja and their kin) the folder's "metadata::custom-icon" is set to the
// image; file managers that do not read GIO metadata show their usual folder.

#include <filesystem>

namespace vx {

class FolderIcon {
 public:
  virtual ~FolderIcon() = default;
  // Whether the setting was taken.
  virtual bool set(const std::filesystem::path& folder, const std::filesystem::path& image) = 0;

  // The desktop's own, through libgio.
  static FolderIcon& gio();
};

}  // namespace vx
