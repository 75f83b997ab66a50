#pragma once
// A size in whole pixels.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Util/JSONCoding.h"
#include "core/Util/RectF.h"

namespace vx {

struct Size2 {
  std::int64_t width = 0;
  std::int64_t height = 0;

  // Each side made even towards zero (the remainder keeps the dividend's sign): 1921 → 1920,
  // −3 → −2. Video encoders want even sides.
  constexpr Size2 evened() const { return {width - width % 2, height - height % 2}; }

  // No guard: a zero height gives an infinite or undefined number.
  constexpr double aspect() const { return static_cast<double>(width) / static_cast<double>(height); }

  constexpr SizeF cgSize() const { return {static_cast<double>(width), static_cast<double>(height)}; }

  static Size2 decode(const JSONReader& r) {
    return {r.required<std::int64_t>("width"), r.required<std::int64_t>("height")};
  }
  void encode(JSONWriter& w) const {
    w.set("width", width);
    w.set("height", height);
  }
  bool operator==(const Size2&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::Size2> {
  std::size_t operator()(const vx::Size2& s) const noexcept {
    return std::hash<std::int64_t>{}(s.width) * 31 + std::hash<std::int64_t>{}(s.height);
  }
};
