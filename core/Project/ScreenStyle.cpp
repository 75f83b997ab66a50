#include "core/Project/ScreenStyle.h"

#include "core/Metadata/Hashing.h"

namespace vx {

const ScreenStyle& ScreenStyle::flat() {
  static const ScreenStyle style{
      .padding = 0, .cornerRadius = 0, .shadowRadius = 0, .shadowOpacity = 0, .borderWidth = 0};
  return style;
}

ScreenStyle ScreenStyle::decode(const JSONReader& r) {
  const ScreenStyle d;
  ScreenStyle s;
  s.padding = r.value("padding", d.padding);
  s.cornerRadius = r.value("cornerRadius", d.cornerRadius);
  s.shadowRadius = r.value("shadowRadius", d.shadowRadius);
  s.shadowOpacity = r.value("shadowOpacity", d.shadowOpacity);
  s.shadowOffsetY = r.value("shadowOffsetY", d.shadowOffsetY);
  s.borderWidth = r.value("borderWidth", d.borderWidth);
  s.borderColor = r.value("borderColor", d.borderColor);
  s.frame = r.value("frame", d.frame);
  s.inset = r.value("inset", d.inset);
  s.insetColor = r.value("insetColor", d.insetColor);
  s.frameTint = r.optional<RGBAColor>("frameTint");
  return s;
}

void ScreenStyle::encode(JSONWriter& w) const {
  w.set("padding", padding);
  w.set("cornerRadius", cornerRadius);
  w.set("shadowRadius", shadowRadius);
  w.set("shadowOpacity", shadowOpacity);
  w.set("shadowOffsetY", shadowOffsetY);
  w.set("borderWidth", borderWidth);
  w.set("borderColor", borderColor);
  w.set("frame", frame);
  w.set("inset", inset);
  w.set("insetColor", insetColor);
  w.set("frameTint", frameTint);
}

}  // namespace vx

std::size_t std::hash<vx::ScreenStyle>::operator()(const vx::ScreenStyle& style) const noexcept {
  using namespace vx::Hashing;
  const std::hash<vx::RGBAColor> colour;
  std::size_t seed = ofDouble(style.padding);
  for (double v :
       {style.cornerRadius, style.shadowRadius, style.shadowOpacity, style.shadowOffsetY, style.borderWidth})
    combine(seed, ofDouble(v));
  combine(seed, colour(style.borderColor));
  combine(seed, ofText(vx::rawValue(style.frame)));
  combine(seed, ofDouble(style.inset));
  combine(seed, colour(style.insetColor));
  combine(seed, style.frameTint ? colour(*style.frameTint) : 0);
  return seed;
}
