#pragma once
// Everything that decides one layer picture (a title, pill, keycaps, code block, caption, arrow
// or the watermark): the same spec always gives the same pixels, so pictures are cached under the
// spec's content key.

#include <string>
#include <variant>
#include <vector>

#include "core/Project/CaptionFont.h"
#include "core/Project/CaptionStyle.h"
#include "core/Project/RGBAColor.h"
#include "core/Util/Size2.h"
#include "core/Util/UnitPoint2.h"
#include "platform/media/PixelBuffer.h"

namespace vx {

struct LayerSpec {
  struct Kind {
    struct Title {
      std::string text;
      std::optional<std::string> subtitle;
      bool operator==(const Title&) const = default;
    };
    struct Callout {
      std::string text;
      bool operator==(const Callout&) const = default;
    };
    struct Keycap {
      std::vector<std::string> keys;
      bool operator==(const Keycap&) const = default;
    };
    struct Command {
      std::string text;
      bool operator==(const Command&) const = default;
    };
    struct Code {
      std::string code;
      std::string language;
      bool operator==(const Code&) const = default;
    };
    struct Caption {
      std::string text;
      std::vector<std::string> words;
      int highlighted = -1;
      CaptionStyle style = CaptionStyle::minimal;
      CaptionFont font = CaptionFont::system;
      bool operator==(const Caption&) const = default;
    };
    struct Arrow {
      UnitPoint2 from;
      UnitPoint2 to;
      Size2 canvas;
      bool operator==(const Arrow&) const = default;
    };
    struct Watermark {
      bool operator==(const Watermark&) const = default;
    };

    std::variant<Title, Callout, Keycap, Command, Code, Caption, Arrow, Watermark> value;
    bool operator==(const Kind&) const = default;
  };

  Kind kind;
  double fontSize = 0;  // pixels; every measure of the picture is a multiple of it
  RGBAColor color;
  std::optional<RGBAColor> background;
  RGBAColor highlightColor;
  double canvasWidth = 0;  // pixels; limits the text width

  // "callout|Hi|24|#FFFFFF1.0|none|#FFD166|1920" for a white callout "Hi" at 24 px on a
  // 1920-pixel-wide canvas.
  std::string cacheKey() const;

  // The picture in premultiplied BGRA; a picture that cannot be drawn is a blank 2 × 2 one.
  PixelBuffer render() const;

  bool operator==(const LayerSpec&) const = default;
};

}  // namespace vx
