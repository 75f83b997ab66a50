#pragma once
// Everything that decides one layer picture (a title, pill, keycaps, code block, caption, arrow
// or the watermark): the same spec always gives the same pixels, so pictures are cached under the
// spec's content key.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/Project/CaptionFont.h"
#include "core/Project/CaptionStyle.h"
#include "core/Project/OverlayKind.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/Size2.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

struct LayerSpec {
  // A caption cue as it shows at one time: its visible text, its words and the spoken one.
  struct Caption {
    std::string text;
    std::vector<std::string> words;
    int highlighted = -1;
    CaptionStyle style = CaptionStyle::minimal;
    CaptionFont font = CaptionFont::system;
    bool operator==(const Caption&) const = default;
  };
  struct Watermark {
    bool operator==(const Watermark&) const = default;
  };
  // An overlay drawn on the canvas (its text cut to what is revealed), a caption or the watermark.
  using Kind = OverlayKind::CanvasCases<Caption, Watermark>;

  Kind kind;
  double fontSize = 0;  // pixels; every measure of the picture is a multiple of it
  RGBAColor color;
  std::optional<RGBAColor> background;
  RGBAColor highlightColor;
  Size2 canvas;  // pixels; its width limits the text width, and an arrow's ends are unit points of it

  // "callout|Hi|24|#FFFFFF1.0|none|#FFD166|1920" for a white callout "Hi" at 24 px on a
  // 1920-pixel-wide canvas.
  std::string cacheKey() const;

  // The picture in premultiplied BGRA; a picture that cannot be drawn is a blank 2 × 2 one.
  PixelBuffer render() const;

  bool operator==(const LayerSpec&) const = default;
};

}  // namespace vx
