#pragma once
// The record of the last privacy scan applied to a project: when it ran, with which settings, and
// which source ranges it examined.

#include <cstddef>
#include <functional>
#include <vector>

#include "core/Privacy/RedactionSettings.h"
#include "core/Util/Date.h"
#include "core/Util/JSONCoding.h"
#include "core/Util/TimeRange.h"

namespace vx {

struct RedactionScanInfo {
  Date date{};
  RedactionSettings settings;
  std::vector<TimeRange> ranges;  // source time

  // All three keys are required.
  static RedactionScanInfo decode(const JSONReader& r);
  void encode(JSONWriter& w) const;
  bool operator==(const RedactionScanInfo&) const = default;
};

}  // namespace vx

template <>
struct std::hash<vx::RedactionScanInfo> {
  std::size_t operator()(const vx::RedactionScanInfo& info) const noexcept;
};
