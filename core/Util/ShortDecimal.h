#pragma once
// The shortest round-trip digits of the doubles that documents are mostly made of (times,
// positions, levels: at most nine decimal places below 10^5), found without a digit search, for
// the writers of each JSON form to put in their own notation.

#include <cstdint>
#include <optional>

namespace vx::ShortDecimal {

// Units of 10^-9 in one.
inline constexpr std::uint64_t kUnitsPerOne = 1'000'000'000;

// `value` (positive and finite) in units of 10^-9, when the shortest decimal that reads back as it
// has at most nine places and lies well inside the numbers that read back as it, so that every
// digit search finds that decimal: then it is the value's only decimal of nine places or fewer.
// Nothing for every other double, whose digits are left to a search.
std::optional<std::uint64_t> units(double value);

// Room `writeFixed` needs past its pointer.
inline constexpr int kRoom = 32;

// The decimal of `units` in fixed notation: the whole part, then a point and the digits of the
// fraction without its trailing zeros when it has one ("12.5", "0.004", "3"). Returns the end.
char* writeFixed(char* to, std::uint64_t units);

}  // namespace vx::ShortDecimal
