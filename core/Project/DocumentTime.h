#pragma once
// The bounds that times, durations and rates read from a project document keep. A recording lasts
// at most a day, so no time of a document lies further than that from 0; a number beyond it comes
// from a broken or crafted file and is refused where it is read, before anything is sized from it.

#include <optional>
#include <string_view>

#include "core/Util/JSONReader.h"

namespace vx::DocumentTime {

inline constexpr double kLongest = 24 * 60 * 60;

// The required number under `key`, within ±kLongest; anything else fails the read as corrupted.
double required(const JSONReader& r, std::string_view key);

// The same for an optional key (absence and null give nothing) and a key with a default.
std::optional<double> optional(const JSONReader& r, std::string_view key);
double value(const JSONReader& r, std::string_view key, double fallback);

// The required number under `key`, within [slowest, fastest]; anything else fails the read.
double requiredRate(const JSONReader& r, std::string_view key, double slowest, double fastest);

}  // namespace vx::DocumentTime
