#include "render/Layers/LayerSpec.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>
#include <cmath>

#include "core/Util/Overloaded.h"

namespace vx {

namespace {

// The shortest decimal form that reads back as the same double, with at least one digit after
// the point: 1.0, 0.95.
std::string real(double value) {
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, value);
  std::string out(text, written.ptr);
  if (out.find_first_of(".eEn") == std::string::npos) out += ".0";
  return out;
}

// Truncated toward zero; fontSize is finite and non-negative.
long long whole(double value) { return std::isfinite(value) ? static_cast<long long>(value) : 0; }

std::string_view styleName(CaptionStyle style) {
  switch (style) {
    case CaptionStyle::minimal:
      return "minimal";
    case CaptionStyle::creator:
      return "creator";
    case CaptionStyle::karaoke:
      return "karaoke";
    case CaptionStyle::developer:
      return "developer";
  }
  return "minimal";
}

std::string_view fontName(CaptionFont font) {
  switch (font) {
    case CaptionFont::system:
      return "system";
    case CaptionFont::rounded:
      return "rounded";
    case CaptionFont::serif:
      return "serif";
    case CaptionFont::mono:
      return "mono";
  }
  return "system";
}

std::string kindPart(const LayerSpec& spec) {
  return std::visit(
      Overloaded{
          [](const OverlayKind::Title& k) { return fmt::format("title|{}|{}", k.text, k.subtitle.value_or("")); },
          [](const OverlayKind::Callout& k) { return fmt::format("callout|{}", k.text); },
          [](const OverlayKind::Keycap& k) { return fmt::format("keycap|{}", fmt::join(k.keys, "+")); },
          [](const OverlayKind::Command& k) { return fmt::format("cmd|{}", k.text); },
          [](const OverlayKind::Code& k) { return fmt::format("code|{}|{}", k.language, k.text); },
          [](const LayerSpec::Caption& k) {
            return fmt::format("cap|{}|{}|{}|{}", styleName(k.style), fontName(k.font), k.highlighted, k.text);
          },
          [&](const OverlayKind::Arrow& k) {
            return fmt::format("arrow|{},{}|{},{}|{}x{}", real(k.from.x), real(k.from.y), real(k.to.x), real(k.to.y),
                               spec.canvas.width, spec.canvas.height);
          },
          [](const LayerSpec::Watermark&) { return std::string("watermark"); },
      },
      spec.kind);
}

}  // namespace

std::string LayerSpec::cacheKey() const {
  const std::string back = background ? background->hex() + real(background->a) : std::string("none");
  return fmt::format("{}|{}|{}{}|{}|{}|{}", kindPart(*this), whole(fontSize), color.hex(), real(color.a), back,
                     highlightColor.hex(), canvas.width);
}

}  // namespace vx
