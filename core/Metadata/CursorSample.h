#pragma once
// One pointer sample. In JSON a sample is a compact array, [t, x, y] or [t, x, y, kind], so that
// files with hundreds of thousands of samples stay small.

#include <cstddef>
#include <functional>
#include <string_view>

#include "core/Metadata/CursorKind.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/UnitPoint2.h"

namespace vx {

struct CursorSample {
  double t = 0;
  UnitPoint2 position;
  CursorKind kind = CursorKind::arrow;

  bool operator==(const CursorSample&) const = default;
};

template <>
struct JSONCoding<CursorSample> {
  static constexpr std::string_view typeName = "Array";
  // Three numbers are required; a fourth element that is no known kind's raw string gives arrow.
  static CursorSample decode(const JSONReader& r);
  // t rounded to 4 decimal places and x, y to 5; the kind only when it is not arrow.
  static void encode(JSONWriter& w, const CursorSample& sample);
};

}  // namespace vx

template <>
struct std::hash<vx::CursorSample> {
  std::size_t operator()(const vx::CursorSample& sample) const noexcept;
};
