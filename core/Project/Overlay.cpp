#include "core/Project/Overlay.h"

#include <algorithm>
#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Util/Easing.h"

namespace vx {

Overlay::Overlay(UUID id, OverlayKind kind, double start, double duration, UnitPoint2 position,
                 double fontSize, RGBAColor color, std::optional<RGBAColor> backgroundColor,
                 OverlayAnimation animationIn, OverlayAnimation animationOut, double animationDuration,
                 bool isAutomatic)
    : id(id),
      kind(std::move(kind)),
      start(start),
      duration(duration > kMinimumDuration ? duration : kMinimumDuration),
      position(position),
      fontSize(fontSize),
      color(color),
      backgroundColor(backgroundColor),
      animationIn(animationIn),
      animationOut(animationOut),
      animationDuration(animationDuration),
      isAutomatic(isAutomatic) {}

double Overlay::opacity(double at) const {
  if (!range().contains(at)) return 0;
  const double d = std::min(animationDuration, duration * 0.5);
  const double u = at - start;
  if (animationIn != OverlayAnimation::none && u < d && d > 0) return apply(Easing::easeOut, u / d);
  if (animationOut != OverlayAnimation::none && d > 0 && u > duration - d) {
    return 1 - apply(Easing::easeIn, (u - (duration - d)) / d);
  }
  return 1;
}

double Overlay::reveal(double at) const {
  if (animationIn != OverlayAnimation::typewriter) return 1;
  if (!range().contains(at)) return 0;
  return std::min(1.0, (at - start) / std::max(animationDuration, kMinimumTypingDuration));
}

Overlay Overlay::decode(const JSONReader& r) {
  Overlay o;
  o.id = r.required<UUID>("id");
  o.kind = r.required<OverlayKind>("kind");
  o.start = r.required<double>("start");
  o.duration = r.required<double>("duration");
  o.position = r.required<UnitPoint2>("position");
  o.fontSize = r.required<double>("fontSize");
  o.color = r.required<RGBAColor>("color");
  o.backgroundColor = r.optional<RGBAColor>("backgroundColor");
  o.animationIn = r.required<OverlayAnimation>("animationIn");
  o.animationOut = r.required<OverlayAnimation>("animationOut");
  o.animationDuration = r.required<double>("animationDuration");
  o.isAutomatic = r.required<bool>("isAutomatic");
  return o;
}

void Overlay::encode(JSONWriter& w) const {
  w.set("id", id);
  w.set("kind", kind);
  w.set("start", start);
  w.set("duration", duration);
  w.set("position", position);
  w.set("fontSize", fontSize);
  w.set("color", color);
  w.set("backgroundColor", backgroundColor);
  w.set("animationIn", animationIn);
  w.set("animationOut", animationOut);
  w.set("animationDuration", animationDuration);
  w.set("isAutomatic", isAutomatic);
}

}  // namespace vx

std::size_t std::hash<vx::Overlay>::operator()(const vx::Overlay& o) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = std::hash<vx::UUID>{}(o.id);
  combine(seed, std::hash<vx::OverlayKind>{}(o.kind));
  combine(seed, ofDouble(o.start));
  combine(seed, ofDouble(o.duration));
  combine(seed, std::hash<vx::UnitPoint2>{}(o.position));
  combine(seed, ofDouble(o.fontSize));
  combine(seed, std::hash<vx::RGBAColor>{}(o.color));
  combine(seed, o.backgroundColor.has_value());
  if (o.backgroundColor) combine(seed, std::hash<vx::RGBAColor>{}(*o.backgroundColor));
  combine(seed, static_cast<std::size_t>(o.animationIn));
  combine(seed, static_cast<std::size_t>(o.animationOut));
  combine(seed, ofDouble(o.animationDuration));
  combine(seed, o.isAutomatic);
  return seed;
}
