#include "core/Project/CursorSettings.h"

#include "core/Metadata/Hashing.h"
#include "core/Project/FractionClamp.h"

namespace vx {

namespace {

constexpr double kMissingMotionBlur = 0;

}  // namespace

CursorSettings::CursorSettings(const Arguments& a)
    : isVisible(a.isVisible),
      style(a.style),
      size(a.size),
      smoothing(clampFraction(a.smoothing)),
      clickEffect(a.clickEffect),
      clickColor(a.clickColor),
      clickDuration(a.clickDuration),
      tint(a.tint),
      idleHideAfter(a.idleHideAfter),
      motionBlur(clampFraction(a.motionBlur)),
      loops(a.loops),
      clickSound(a.clickSound),
      clickSoundVolume(clampFraction(a.clickSoundVolume)) {}

CursorSettings CursorSettings::decode(const JSONReader& r) {
  const Arguments d;
  return CursorSettings(Arguments{
      .isVisible = r.value("isVisible", d.isVisible),
      .style = r.value("style", d.style),
      .size = r.value("size", d.size),
      .smoothing = r.value("smoothing", d.smoothing),
      .clickEffect = r.value("clickEffect", d.clickEffect),
      .clickColor = r.value("clickColor", d.clickColor),
      .clickDuration = r.value("clickDuration", d.clickDuration),
      .tint = r.optional<RGBAColor>("tint"),
      .idleHideAfter = r.value("idleHideAfter", d.idleHideAfter),
      .motionBlur = r.value("motionBlur", kMissingMotionBlur),
      .loops = r.value("loops", d.loops),
      .clickSound = r.value("clickSound", d.clickSound),
      .clickSoundVolume = r.value("clickSoundVolume", d.clickSoundVolume),
  });
}

void CursorSettings::encode(JSONWriter& w) const {
  w.set("isVisible", isVisible);
  w.set("style", style);
  w.set("size", size);
  w.set("smoothing", smoothing);
  w.set("clickEffect", clickEffect);
  w.set("clickColor", clickColor);
  w.set("clickDuration", clickDuration);
  w.set("tint", tint);
  w.set("idleHideAfter", idleHideAfter);
  w.set("motionBlur", motionBlur);
  w.set("loops", loops);
  w.set("clickSound", clickSound);
  w.set("clickSoundVolume", clickSoundVolume);
}

}  // namespace vx

std::size_t std::hash<vx::CursorSettings>::operator()(const vx::CursorSettings& c) const noexcept {
  using namespace vx::Hashing;
  const std::hash<vx::RGBAColor> colour;
  std::size_t seed = c.isVisible;
  combine(seed, ofText(vx::rawValue(c.style)));
  combine(seed, ofDouble(c.size));
  combine(seed, ofDouble(c.smoothing));
  combine(seed, ofText(vx::rawValue(c.clickEffect)));
  combine(seed, colour(c.clickColor));
  combine(seed, ofDouble(c.clickDuration));
  combine(seed, c.tint ? colour(*c.tint) : 0);
  combine(seed, ofDouble(c.idleHideAfter));
  combine(seed, ofDouble(c.motionBlur));
  combine(seed, c.loops);
  combine(seed, c.clickSound);
  combine(seed, ofDouble(c.clickSoundVolume));
  return seed;
}
