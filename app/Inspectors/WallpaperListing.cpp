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

Listing::Listing(MainHandoff handoff, std::function<void(std::vector<SystemWallpapers::Item>)> deliver,
                 Lister lister)
    : link_(std::make_shared<Link>()) {
  link_->handoff = std::move(handoff);
  link_->deliver = std::move(deliver);
  std::thread([link = link_, lister = std::move(lister)] {
    auto items = lister();
    std::lock_guard lock(link->mutex);
    if (!link->handoff) return;
    (*link->handoff)([link, items = std::move(items)]() mutable {
      // On the main thread, where the owner lives: it may have gone since.
      if (link->handoff && link->deliver) link->deliver(std::move(items));
    });
  }).detach();
}

Listing::~Listing() {
  std::lock_guard lock(link_->mutex);
  link_->handoff.reset();
  link_->deliver = nullptr;
}

}  // namespace vx::WallpaperListing
