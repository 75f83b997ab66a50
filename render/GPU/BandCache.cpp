#include "render/GPU/BandCache.h"

namespace vx {

namespace {

// Modes of the composite kernel's background that change with time or read a texture.
constexpr std::int32_t kMeshBackground = 3, kAuroraBackground = 4, kImageBackground = 6;

}  // namespace

bool BandCache::keeps(const CompositeUniforms& u) {
  if (u.bgMode == kMeshBackground || u.bgMode == kImageBackground) return false;
  // An aurora moves at its speed; one of speed 0 stands still.
  return !(u.bgMode == kAuroraBackground && u.bgParam.x != 0);
}

BandCache::Key BandCache::key(const CompositeUniforms& u, int width, int height) {
  CompositeUniforms record = u;
  const CompositeUniforms unused;
  record.zoomCenter = unused.zoomCenter;
  record.zoomScale = unused.zoomScale;
  record.blurVector = unused.blurVector;
  record.blurStrength = unused.blurStrength;
  record.blurTaps = unused.blurTaps;
  record.loupeCenter = unused.loupeCenter;
  record.loupeRadius = unused.loupeRadius;
  record.loupeMag = unused.loupeMag;
  record.loupePresence = unused.loupePresence;
  record.sharpen = unused.sharpen;
  record.cropOrigin = unused.cropOrigin;
  record.cropSize = unused.cropSize;
  record.pad1 = unused.pad1;
  if (keeps(u)) record.time = unused.time;
  return {record, width, height};
}

const gpu::GPUTexture* BandCache::picture(gpu::GPUContext& context, const Key& key,
                                          const std::function<void(const gpu::GPUTexture&)>& draw) {
  if (held_ && *held_ == key && picture_) return &*picture_;
  held_.reset();
  if (!picture_ || picture_->width() != key.width || picture_->height() != key.height) {
    picture_.reset();
    auto made = gpu::GPUTexture::make2D(context, key.width, key.height, gpu::PixelFormat::bgra8);
    if (!made) return nullptr;
    picture_ = std::move(*made);
  }
  draw(*picture_);
  ++draws_;
  held_ = key;
  return &*picture_;
}

}  // namespace vx
