#pragma once
// GPU textures of image backgrounds, decoded and blurred once per file and blur step of 0.5. The
// exporter asks and waits; the preview asks without waiting, is told when a texture it lacked can
// be made, and meanwhile gets the last texture of the same file. Decoding and blurring run off the
// renderer's thread; the upload happens on it, at the next request. A file that cannot be read is
// remembered as such until clear(), so the preview does not rebuild it on every frame.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/dispatch/SerialQueue.h"
#include "platform/gpu/GPUTexture.h"
#include "platform/image/ImageDecoder.h"

namespace vx {

struct BackgroundStyle;
struct ProjectPackage;
class GLRenderer;

class BackgroundTextureCache {
 public:
  // The cache is emptied whole when a new texture would join this many.
  static constexpr std::size_t kBound = 7;

  struct Key {
    std::string path;
    std::int64_t blurBucket = 0;  // the blur radius × 2, rounded half away from zero
    auto operator<=>(const Key&) const = default;
  };
  static Key key(const std::string& path, double blur);

  using Texture = std::shared_ptr<const gpu::GPUTexture>;

  explicit BackgroundTextureCache(ImageDecoder::Limits limits = {});
  ~BackgroundTextureCache();

  // Waits while the picture is made; nothing for other styles or a file that cannot be used.
  // On the renderer's thread.
  Texture texture(const BackgroundStyle& style, const ProjectPackage& package, GLRenderer& renderer);
  // Returns at once: the texture, or the last one shown of the same file (possibly nothing) while
  // it is being made. `onReady` is called, on a background thread, once a picture that was missing
  // is ready to upload; never for a file that cannot be used. On the renderer's thread.
  Texture textureIfReady(const BackgroundStyle& style, const ProjectPackage& package, GLRenderer& renderer,
                         std::function<void()> onReady);

  // Forgets every texture and every failure (the project changed).
  void clear();

  std::size_t count() const;

 private:
  std::shared_ptr<PixelBuffer> makePicture(const std::string& path, double blur) const;
  Texture store(const Key& key, const PixelBuffer& picture, GLRenderer& renderer);

  ImageDecoder::Limits limits_;
  mutable std::mutex lock_;
  std::map<Key, Texture> cache_;
  std::map<Key, std::shared_ptr<PixelBuffer>> decoded_;
  std::set<Key> failed_;
  std::set<Key> building_;
  // Counts the clear() calls: a build started before one (the project changed under it) leaves no
  // result and no failure behind.
  std::uint64_t generation_ = 0;
  std::map<std::string, Texture> lastShown_;
  // Last, so that it finishes its jobs before the fields they use go.
  SerialQueue decodeQueue_{"com.vexmara.background.decode", QueuePriority::userInitiated};
};

}  // namespace vx
