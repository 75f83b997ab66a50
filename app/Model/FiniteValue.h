#pragma once
// Whether a value an inspector is about to store holds only finite numbers. A NaN compares unequal
// to itself, so it would always count as a change, and the document writes it as null, which reads
// back as something else: no binding lets one through to the model.

#include <cmath>
#include <optional>
#include <vector>

#include "core/Project/RGBAColor.h"
#include "core/Util/NormalizedRect.h"
#include "core/Util/UnitPoint2.h"

namespace vx::FiniteValue {

inline bool holds(double v) { return std::isfinite(v); }
inline bool holds(const RGBAColor& c) { return holds(c.r) && holds(c.g) && holds(c.b) && holds(c.a); }
inline bool holds(const UnitPoint2& p) { return holds(p.x) && holds(p.y); }
inline bool holds(const NormalizedRect& r) {
  return holds(r.x) && holds(r.y) && holds(r.width) && holds(r.height);
}
template <class T>
bool holds(const std::optional<T>& value) {
  return !value || holds(*value);
}
template <class T>
bool holds(const std::vector<T>& values) {
  for (const auto& v : values)
    if (!holds(v)) return false;
  return true;
}
// Values without numbers (flags, enumerations, texts) are always finite.
template <class T>
bool holds(const T&) {
  return true;
}

}  // namespace vx::FiniteValue
