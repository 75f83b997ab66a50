#pragma once
// The wallpapers the background panel offers: the newest downloads first (at most 12), then the
// system's desktop pictures (at most 200). Listed on a worker, since the folders may be large or
// slow; the list is handed to the main thread only while its owner still exists.

#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "appmodel/AppModel.h"
#include "core/Project/SystemWallpapers.h"

namespace vx::WallpaperListing {

inline constexpr std::int64_t kDownloads = 12;
inline constexpr std::int64_t kSystem = 200;

using Lister = std::function<std::vector<SystemWallpapers::Item>()>;

// The downloads, then the system's pictures, from the folders the system names.
std::vector<SystemWallpapers::Item> list();
// The same from the folders given.
std::vector<SystemWallpapers::Item> listFrom(const std::optional<std::filesystem::path>& downloads,
                                         std::span<const std::filesystem::path> folders);

// Runs `lister` on a worker, then `deliver` on the main thread through `handoff`, unless `owner`
// has expired by then.
void start(MainHandoff handoff, std::weak_ptr<const void> owner,
           std::function<void(std::vector<SystemWallpapers::Item>)> deliver, Lister lister = list);

}  // namespace vx::WallpaperListing
