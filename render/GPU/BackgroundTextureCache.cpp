#include "render/GPU/BackgroundTextureCache.h"

#include <cmath>
#include <filesystem>

#include "core/Project/BackgroundStyle.h"
#include "core/Project/ProjectPackage.h"
#include "render/GPU/BackgroundBlur.h"
#include "render/GPU/GLRenderer.h"

namespace vx {

BackgroundTextureCache::Key BackgroundTextureCache::key(const std::string& path, double blur) {
  // A blur that is not a finite number has no bucket; it is drawn unblurred.
  const double doubled = std::isfinite(blur) ? std::round(std::clamp(blur, -1e9, 1e9) * 2) : 0;
  return {path, static_cast<std::int64_t>(doubled)};
}

BackgroundTextureCache::BackgroundTextureCache(ImageDecoder::Limits limits) : limits_(limits) {}

BackgroundTextureCache::~BackgroundTextureCache() {
  // Wait for a build in progress: it writes into this object.
  decodeQueue_.sync([] {});
}

std::shared_ptr<PixelBuffer> BackgroundTextureCache::makePicture(const std::string& path, double blur) const {
  auto decoded = ImageDecoder::decodeFile(path, limits_);
  if (!decoded) return nullptr;
  auto picture = std::make_shared<PixelBuffer>(std::move(*decoded));
  if (std::isfinite(blur) && blur > 0.5) BackgroundBlur::apply(*picture, blur);
  return picture;
}

BackgroundTextureCache::Texture BackgroundTextureCache::store(const Key& key, const PixelBuffer& picture,
                                                              GLRenderer& renderer) {
  auto uploaded = renderer.texture(picture);
  if (!uploaded) return nullptr;
  auto texture = std::make_shared<const gpu::GPUTexture>(std::move(*uploaded));
  std::lock_guard lock(lock_);
  if (cache_.size() >= kBound) cache_.clear();
  cache_[key] = texture;
  return texture;
}

BackgroundTextureCache::Texture BackgroundTextureCache::texture(const BackgroundStyle& style, const ProjectPackage& package,
                                                                GLRenderer& renderer) {
  const auto* image = std::get_if<BackgroundStyle::Image>(&style.value);
  if (!image) return nullptr;
  const std::string path = package.assetURL(image->assetName).string();
  const Key k = key(path, image->blur);
  std::shared_ptr<PixelBuffer> ready;
  {
    std::lock_guard lock(lock_);
    if (auto hit = cache_.find(k); hit != cache_.end()) return hit->second;
    if (failed_.contains(k)) return nullptr;
    if (auto found = decoded_.find(k); found != decoded_.end()) {
      ready = found->second;
      decoded_.erase(found);
    }
  }
  if (!ready) {
    std::error_code error;
    if (std::filesystem::exists(path, error)) ready = makePicture(path, image->blur);
    if (!ready) {
      std::lock_guard lock(lock_);
      failed_.insert(k);
      return nullptr;
    }
  }
  return store(k, *ready, renderer);
}

BackgroundTextureCache::Texture BackgroundTextureCache::textureIfReady(const BackgroundStyle& style,
                                                                       const ProjectPackage& package, GLRenderer& renderer,
                                                                       std::function<void()> onReady) {
  const auto* image = std::get_if<BackgroundStyle::Image>(&style.value);
  if (!image) return nullptr;
  const std::string path = package.assetURL(image->assetName).string();
  const Key k = key(path, image->blur);
  std::shared_ptr<PixelBuffer> ready;
  Texture fallback;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(lock_);
    if (auto hit = cache_.find(k); hit != cache_.end()) {
      lastShown_[path] = hit->second;
      return hit->second;
    }
    if (auto shown = lastShown_.find(path); shown != lastShown_.end()) fallback = shown->second;
    if (auto found = decoded_.find(k); found != decoded_.end()) {
      ready = found->second;
      decoded_.erase(found);
    } else if (failed_.contains(k) || building_.contains(k)) {
      return fallback;
    } else {
      building_.insert(k);
      generation = generation_;
    }
  }
  if (ready) {
    Texture made = store(k, *ready, renderer);
    if (!made) return fallback;
    std::lock_guard lock(lock_);
    lastShown_[path] = made;
    return made;
  }
  const double blur = image->blur;
  decodeQueue_.async([this, k, blur, generation, onReady = std::move(onReady)] {
    std::error_code error;
    std::shared_ptr<PixelBuffer> picture = std::filesystem::exists(k.path, error) ? makePicture(k.path, blur) : nullptr;
    {
      std::lock_guard lock(lock_);
      if (generation != generation_) return;
      building_.erase(k);
      if (picture) {
        decoded_[k] = picture;
      } else {
        failed_.insert(k);
      }
    }
    if (picture && onReady) onReady();
  });
  return fallback;
}

void BackgroundTextureCache::clear() {
  std::lock_guard lock(lock_);
  cache_.clear();
  lastShown_.clear();
  decoded_.clear();
  failed_.clear();
  building_.clear();
  ++generation_;
}

std::size_t BackgroundTextureCache::count() const {
  std::lock_guard lock(lock_);
  return cache_.size();
}

}  // namespace vx
