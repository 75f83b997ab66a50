#pragma once
// A stretch of a recording during which one application was frontmost: from t (included) to
// t + duration (excluded).

#include <cstddef>
#include <functional>
#include <string>

#include "core/Util/JSONCoding.h"

namespace vx {

struct AppFocusSpan {
  double t = 0;
  double duration = 0;
  std::string bundleID;
  std::string name;

  bool contains(double time) const { return t <= time && time < t + duration; }

  static AppFocusSpan decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const AppFocusSpan&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::AppFocusSpan> {
  std::size_t operator()(const vx::AppFocusSpan& span) const noexcept;
};
