#pragma once
// A kept project's picture on disk: a rounded, shadowed card of the preview as the package
// folder's icon, and "thumbnail.jpg" (360 pixels wide) for the home screen's card. Both files are
// written to fresh temporary files renamed into place, so a link planted in a received package is
// replaced, never written through. Failures are silent; the next refresh tries again.

#include <QImage>
#include <filesystem>

namespace vx {

class FolderIcon;

namespace ProjectIcon {

inline constexpr const char* kIconFile = "icon.png";
inline constexpr const char* kThumbnailFile = "thumbnail.jpg";

// The 512 × 512 icon of `snapshot`; a null image for a snapshot without both sides.
QImage draw(const QImage& snapshot);
// Draws the icon, writes it into the package and sets it as the folder's icon, then writes the
// thumbnail. Nothing for a snapshot without both sides.
void set(const QImage& snapshot, const std::filesystem::path& package, FolderIcon& folderIcon);
// Only the thumbnail; whether it was written.
bool writeThumbnail(const QImage& snapshot, const std::filesystem::path& package);

}  // namespace ProjectIcon

}  // namespace vx
