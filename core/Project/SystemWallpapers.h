#pragma once
// The ready-made pictures offered as image backgrounds: the desktop pictures the system ships and
// the newest landscape pictures among the user's downloads. Only lists files; never changes them.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vx::SystemWallpapers {

struct Item {
  std::string id;             // the file's full path
  std::string name;           // the file name without its extension
  std::filesystem::path url;  // the file

  Item() = default;
  explicit Item(std::filesystem::path url);

  bool operator==(const Item&) const = default;
};

// The desktop picture folders, scanned in this order: /usr/share/backgrounds,
// /usr/share/wallpapers and "backgrounds" in the user's data folder ($XDG_DATA_HOME, default
// ~/.local/share).
std::vector<std::filesystem::path> searchFolders();

// The user's Downloads folder ("xdg-user-dir DOWNLOAD", default ~/Downloads); none without a
// home folder.
std::optional<std::filesystem::path> downloadsFolder();

// At most `limit` desktop pictures, the first found (folders in order, each walked depth first in
// name order), then sorted by name as the file manager sorts. Pictures larger than 200,000 bytes
// only; a name already seen in any form is skipped; hidden files and wallpaper packages (folders
// with a metadata.json or metadata.desktop) are not entered.
std::vector<Item> all(std::int64_t limit, std::span<const std::filesystem::path> folders);
std::vector<Item> all(std::int64_t limit);

// At most `limit` landscape pictures (640 pixels wide or more, width ÷ height 1.4…2.6, more than
// 4,000 bytes) directly in `folder`, newest first; screenshots, phone photos, messenger pictures
// and generated images are left out by their names. Empty when there is no folder or it cannot be
// listed.
std::vector<Item> downloaded(std::int64_t limit, const std::optional<std::filesystem::path>& folder);
std::vector<Item> downloaded(std::int64_t limit);

// Whether the system has any desktop picture.
bool isAvailable();

}  // namespace vx::SystemWallpapers

template <>
struct std::hash<vx::SystemWallpapers::Item> {
  std::size_t operator()(const vx::SystemWallpapers::Item& item) const noexcept {
    return std::hash<std::string>{}(item.id) * 31 + std::hash<std::string>{}(item.name);
  }
};
