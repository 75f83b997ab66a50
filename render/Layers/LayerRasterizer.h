#pragma once
// Turns a frame state into the ordered list of layer pictures drawn over it (title card, text
// overlays, arrows, the caption, the watermark), each with its canvas rectangle and opacity.
// Pictures are drawn on the CPU and cached by content key; it may be asked from any thread and
// makes no GPU call (the renderer uploads a picture on its own thread the first time it draws it).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Util/RectF.h"
#include "platform/media/PixelBuffer.h"
#include "render/Compose/FrameState.h"
#include "render/Layers/LayerSpec.h"

namespace vx {

struct CaptionTrack;
struct DemoProject;

class LayerRasterizer {
 public:
  // The cache is emptied whole when a new key would join more than this many.
  static constexpr std::size_t kCacheBound = 240;

  // One picture, immutable once made.
  struct Picture {
    std::string key;
    PixelBuffer pixels;
  };

  struct Layer {
    std::shared_ptr<const Picture> picture;
    RectF rect;  // canvas pixels; the blit stretches the picture over it
    double opacity = 1;
  };

  std::vector<Layer> layers(const FrameState& state, const DemoProject& project);

  // Nothing for the four region kinds.
  static std::optional<LayerSpec> spec(const Overlay& overlay, Size2 canvas, double reveal);
  static LayerSpec captionSpec(const CaptionCue& cue, const CaptionTrack& track, Size2 canvas, double time);

  std::size_t cachedCount() const;

 private:
  std::shared_ptr<const Picture> picture(const LayerSpec& spec);

  mutable std::mutex lock_;
  std::unordered_map<std::string, std::shared_ptr<const Picture>> cache_;
};

}  // namespace vx
