#pragma once
// A size in whole pixels.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/Util/JSONCoding.h"

namespace vx {

struct Size2 {
  std::int64_t width = 0;
  std::int64_t height = 0;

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
