#pragma once
// Arithmetic on sizes and counts that come from files or agents: overflow gives nothing instead of
// a wrapped value, and doubles are clamped before they become integers.

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace vx::CheckedMath {

inline std::optional<std::int64_t> add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

inline std::optional<std::int64_t> multiply(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// The double limited to [lo, hi] and truncated towards zero; not-a-number gives `lo` clamped at 0
// when 0 is in range, else `lo`.
inline std::int64_t clampToInt64(double value, std::int64_t lo = std::numeric_limits<std::int64_t>::min(),
                                 std::int64_t hi = std::numeric_limits<std::int64_t>::max()) {
  if (std::isnan(value)) return (lo <= 0 && hi >= 0) ? 0 : lo;
  // 2^63 is exactly representable; anything at or above it is out of range.
  if (value >= static_cast<double>(hi) || value >= 9223372036854775808.0) return hi;
  if (value <= static_cast<double>(lo) || value < -9223372036854775808.0) return lo;
  return static_cast<std::int64_t>(value);
}

// Rounds to the nearest integer (halves away from zero) after clamping.
inline std::int64_t roundToInt64(double value, std::int64_t lo = std::numeric_limits<std::int64_t>::min(),
                                 std::int64_t hi = std::numeric_limits<std::int64_t>::max()) {
  if (std::isnan(value)) return clampToInt64(value, lo, hi);
  return clampToInt64(std::round(value), lo, hi);
}

// How many steps of `step` (above 0) it takes to cover a span, ceil(span / step), when that is at
// most `most`; nothing for a span that is not finite or needs more. Never a count below 0.
inline std::optional<std::int64_t> stepsCovering(double span, double step, std::int64_t most) {
  if (!(span > 0)) return std::isnan(span) ? std::nullopt : std::optional<std::int64_t>(0);
  const double steps = std::ceil(span / step);
  if (!(steps <= static_cast<double>(most))) return std::nullopt;
  return static_cast<std::int64_t>(steps);
}

}  // namespace vx::CheckedMath
