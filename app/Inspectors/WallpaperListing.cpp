#include "app/Inspectors/WallpaperListing.h"

#include <thread>

namespace vx::WallpaperListing {

std::vector<SystemWallpapers::Item> list() {
  const auto folders = SystemWallpapers::searchFolders();
  return listFrom(SystemWallpapers::downloadsFolder(), folders);
}

std::vector<SystemWallpapers::Item> listFrom(const std::optional<std::filesystem::path>& downloads,
                                         std::span<const std::filesystem::path> folders) {
  auto items = SystemWallpapers::downloaded(kDownloads, downloads);
  auto system = SystemWallpapers::all(kSystem, folders);
  items.insert(items.end(), std::make_move_iterator(system.begin()), std::make_move_iterator(system.end()));
  return items;
}

void start(MainHandoff handoff, std::weak_ptr<const void> owner,
           std::function<void(std::vector<SystemWallpapers::Item>)> deliver, Lister lister) {
  std::thread([handoff, owner = std::move(owner), deliver = std::move(deliver), lister = std::move(lister)] {
    auto items = lister();
    handoff([owner, deliver, items = std::move(items)]() mutable {
      if (owner.expired()) return;
      deliver(std::move(items));
    });
  }).detach();
}

}  // namespace vx::WallpaperListing
