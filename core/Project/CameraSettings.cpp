#include "core/Project/CameraSettings.h"

#include <utility>

#include "core/Metadata/Hashing.h"
#include "core/Project/FractionClamp.h"

namespace vx {

CameraSettings::CameraSettings(const Arguments& a)
    : isEnabled(a.isEnabled),
      shape(a.shape),
      placement(a.placement),
      position(a.position),
      size(a.size),
      padding(a.padding),
      borderWidth(a.borderWidth),
      borderColor(a.borderColor),
      shadowOpacity(a.shadowOpacity),
      mirrored(a.mirrored),
      avoidsContent(a.avoidsContent),
      fillsCanvas(a.fillsCanvas),
      cutout(a.cutout),
      tracksFace(a.tracksFace),
      faceZoom(a.faceZoom),
      hidesWhenSilent(a.hidesWhenSilent),
      crop(a.crop),
      look(a.look),
      lookStrength(clampFraction(a.lookStrength)),
      lutAsset(a.lutAsset),
      sharpen(clampFraction(a.sharpen)) {}

CameraSettings CameraSettings::decode(const JSONReader& r) {
  CameraSettings c;
  c.isEnabled = r.value("isEnabled", c.isEnabled);
  c.shape = r.value("shape", c.shape);
  c.placement = r.value(r["placement"].isMissing() ? "corner" : "placement", c.placement);
  c.position = r.optional<UnitPoint2>("position");
  c.size = r.value("size", c.size);
  c.padding = r.value("padding", c.padding);
  c.borderWidth = r.value("borderWidth", c.borderWidth);
  c.borderColor = r.value("borderColor", c.borderColor);
  c.shadowOpacity = r.value("shadowOpacity", c.shadowOpacity);
  c.mirrored = r.value("mirrored", c.mirrored);
  c.avoidsContent = r.value("avoidsContent", c.avoidsContent);
  c.fillsCanvas = r.value("fillsCanvas", c.fillsCanvas);
  c.cutout = r.value("cutout", c.cutout);
  c.tracksFace = r.value("tracksFace", c.tracksFace);
  c.faceZoom = r.value("faceZoom", c.faceZoom);
  c.hidesWhenSilent = r.value("hidesWhenSilent", c.hidesWhenSilent);
  c.crop = r.value("crop", c.crop);
  c.look = r.value("look", c.look);
  c.lookStrength = r.value("lookStrength", c.lookStrength);
  c.lutAsset = r.optional<std::string>("lutAsset");
  c.sharpen = r.value("sharpen", c.sharpen);
  return c;
}

void CameraSettings::encode(JSONWriter& w) const {
  w.set("isEnabled", isEnabled);
  w.set("shape", shape);
  w.set("placement", placement);
  w.set("position", position);
  w.set("size", size);
  w.set("padding", padding);
  w.set("borderWidth", borderWidth);
  w.set("borderColor", borderColor);
  w.set("shadowOpacity", shadowOpacity);
  w.set("mirrored", mirrored);
  w.set("avoidsContent", avoidsContent);
  w.set("fillsCanvas", fillsCanvas);
  w.set("cutout", cutout);
  w.set("tracksFace", tracksFace);
  w.set("faceZoom", faceZoom);
  w.set("hidesWhenSilent", hidesWhenSilent);
  w.set("crop", crop);
  w.set("look", look);
  w.set("lookStrength", lookStrength);
  w.set("lutAsset", lutAsset);
  w.set("sharpen", sharpen);
}

}  // namespace vx

std::size_t std::hash<vx::CameraSettings>::operator()(const vx::CameraSettings& c) const noexcept {
  using namespace vx::Hashing;
  std::size_t seed = c.isEnabled;
  combine(seed, ofText(vx::rawValue(c.shape)));
  combine(seed, ofText(vx::rawValue(c.placement)));
  combine(seed, c.position ? std::hash<vx::UnitPoint2>{}(*c.position) : 0);
  combine(seed, ofDouble(c.size));
  combine(seed, ofDouble(c.padding));
  combine(seed, ofDouble(c.borderWidth));
  combine(seed, std::hash<vx::RGBAColor>{}(c.borderColor));
  combine(seed, ofDouble(c.shadowOpacity));
  for (bool flag : {c.mirrored, c.avoidsContent, c.fillsCanvas, c.cutout, c.tracksFace}) combine(seed, flag);
  combine(seed, ofDouble(c.faceZoom));
  combine(seed, c.hidesWhenSilent);
  combine(seed, std::hash<vx::NormalizedRect>{}(c.crop));
  combine(seed, ofText(vx::rawValue(c.look)));
  combine(seed, ofDouble(c.lookStrength));
  combine(seed, c.lutAsset ? ofText(*c.lutAsset) : 0);
  combine(seed, ofDouble(c.sharpen));
  return seed;
}
