#include "core/Project/DocumentTime.h"

#include <fmt/format.h>

#include <cmath>

#include "core/Util/JSONCoding.h"

namespace vx::DocumentTime {

namespace {

bool withinADay(const JSONReader& r, std::string_view key, double value) {
  if (r.failed()) return false;
  if (std::fabs(value) <= kLongest) return true;
  r[key].failDataCorrupted(fmt::format("{} seconds lies beyond a day, longer than any recording.", value));
  return false;
}

}  // namespace

double required(const JSONReader& r, std::string_view key) {
  const double value = r.required<double>(key);
  return withinADay(r, key, value) ? value : 0;
}

std::optional<double> optional(const JSONReader& r, std::string_view key) {
  const std::optional<double> value = r.optional<double>(key);
  if (!value || withinADay(r, key, *value)) return value;
  return std::nullopt;
}

double value(const JSONReader& r, std::string_view key, double fallback) {
  const double value = r.value<double>(key, fallback);
  return withinADay(r, key, value) ? value : fallback;
}

double requiredRate(const JSONReader& r, std::string_view key, double slowest, double fastest) {
  const double value = r.required<double>(key);
  if (r.failed()) return slowest;
  if (!(value >= slowest && value <= fastest)) {
    r[key].failDataCorrupted(fmt::format("Speed {} lies outside {}…{}.", value, slowest, fastest));
    return slowest;
  }
  return value;
}

}  // namespace vx::DocumentTime
