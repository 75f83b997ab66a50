#pragma once
// The rectangle a redaction covers at one instant of source time.

#include <cstddef>
#include <functional>

#include "core/Metadata/Hashing.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/NormalizedRect.h"

namespace vx {

struct RedactionKeyframe {
  double t = 0;  // source seconds
  NormalizedRect rect;

  // Both keys are required.
  static RedactionKeyframe decode(const JSONReader& r) {
    return {r.required<double>("t"), r.required<NormalizedRect>("rect")};
  }
  void encode(JSONWriter& w) const {
    // Keys in the document's order, so that the writer has nothing to sort.
    w.set("rect", rect);
    w.set("t", t);
  }
  bool operator==(const RedactionKeyframe&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::RedactionKeyframe> {
  std::size_t operator()(const vx::RedactionKeyframe& k) const noexcept {
    std::size_t seed = vx::Hashing::ofDouble(k.t);
    vx::Hashing::combine(seed, std::hash<vx::NormalizedRect>{}(k.rect));
    return seed;
  }
};
