#pragma once
// The wallpapers the background panel offers: the newest downloads first (at most 12), then the
// system's desktop pictures (at most 200). Listed on a worker, since the folders may be large or
// slow; the list is handed to the main thread only while the listing's owner still exists.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "appmodel/MainHandoff.h"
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

// Runs a lister on a worker and hands its list to the main thread while it exists. Once it has
// gone, the worker (which may still be reading folders) touches nothing of the caller's, not even
// the main queue, so the queue may go right after it.
class Listing {
 public:
  Listing(MainHandoff handoff, std::function<void(std::vector<SystemWallpapers::Item>)> deliver,
          Lister lister = list);
  ~Listing();
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

 private:
  struct Link {
    std::mutex mutex;
    std::optional<MainHandoff> handoff;
    std::function<void(std::vector<SystemWallpapers::Item>)> deliver;
  };
  std::shared_ptr<Link> link_;
};

}  // namespace vx::WallpaperListing
