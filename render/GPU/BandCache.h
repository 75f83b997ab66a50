#pragma once
// The composite's surround (the background, the drop shadow and the device frame, where the
// recording never shows) kept from one frame to the next: drawn once per change of layout,
// background or canvas, and copied into each frame while nothing it shows changes. The mesh and a
// moving aurora change with time, and a background picture is a texture of the caller's: those
// are drawn afresh for every frame. Belongs to the renderer's thread.

#include <functional>
#include <optional>

#include "platform/gpu/GPUTexture.h"
#include "render/GPU/ShaderTypes.h"

namespace vx {

namespace gpu {
class GPUContext;
}

class BandCache {
 public:
  // What the surround of a frame shows: its record without the fields that only move the
  // recording (zoom, motion blur, crop, sharpening, loupe) or the time a still background does
  // not use, and the canvas's size in pixels.
  struct Key {
    CompositeUniforms record;
    int width = 0;
    int height = 0;
    bool operator==(const Key&) const = default;
  };

  // Whether the surround of a frame with this record can be kept: its background neither moves
  // with time nor comes from a texture.
  static bool keeps(const CompositeUniforms& u);
  static Key key(const CompositeUniforms& u, int width, int height);

  // The picture holding the surround for `key` (canvas-sized BGRA8), drawn into it by `draw` first
  // when it holds another; nothing when no picture can be made.
  const gpu::GPUTexture* picture(gpu::GPUContext& context, const Key& key,
                                 const std::function<void(const gpu::GPUTexture&)>& draw);

  // How many times the surround has been drawn into the picture.
  int draws() const { return draws_; }

 private:
  std::optional<gpu::GPUTexture> picture_;
  std::optional<Key> held_;
  int draws_ = 0;
};

}  // namespace vx
