// The folder icon through GIO's file metadata, in the module of the desktop's bus.
#include "app/Editor/FolderIcon.h"
#include "platform/display/DesktopFiles.h"

namespace vx {

namespace {

class GioFolderIcon final : public FolderIcon {
 public:
  bool set(const std::filesystem::path& folder, const std::filesystem::path& image) override {
    return DesktopFiles::setCustomIcon(folder, image);
  }
};

}  // namespace

FolderIcon& FolderIcon::gio() {
  static GioFolderIcon instance;
  return instance;
}

}  // namespace vx
