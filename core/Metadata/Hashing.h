#pragma once
// Combining the hashes of a record's fields, in field order.

#include <cstddef>
#include <functional>
#include <string_view>

namespace vx::Hashing {

inline void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// 0.0 and -0.0 compare equal, so they must hash alike.
inline std::size_t ofDouble(double value) { return std::hash<double>{}(value == 0 ? 0.0 : value); }

inline std::size_t ofText(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace vx::Hashing
