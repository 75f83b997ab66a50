#pragma once
// Where the largest face was in the camera picture at one moment of the camera movie.

#include <cstddef>
#include <functional>
#include <optional>

#include "core/Metadata/Hashing.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct FaceSample {
  double t = 0;                 // seconds of camera-movie time
  NormalizedRect rect;          // unit coordinates of the camera picture
  std::optional<double> yaw;    // head turn, as the detector reports it
  std::optional<double> pitch;  // head tilt, as the detector reports it

  constexpr UnitPoint2 centre() const { return rect.center(); }

  static FaceSample decode(const JSONReader& r) {
    return {r.required<double>("t"), r.required<NormalizedRect>("rect"), r.optional<double>("yaw"),
            r.optional<double>("pitch")};
  }
  void encode(JSONWriter& w) const {
    // Keys in the document's order, so that the writer has nothing to sort.
    w.set("pitch", pitch);
    w.set("rect", rect);
    w.set("t", t);
    w.set("yaw", yaw);
  }
  bool operator==(const FaceSample&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::FaceSample> {
  std::size_t operator()(const vx::FaceSample& s) const noexcept {
    using namespace vx::Hashing;
    std::size_t seed = ofDouble(s.t);
    combine(seed, std::hash<vx::NormalizedRect>{}(s.rect));
    combine(seed, s.yaw ? ofDouble(*s.yaw) : 0);
    combine(seed, s.pitch ? ofDouble(*s.pitch) : 0);
    return seed;
  }
};
