#pragma once
// A count with its noun in the right number, as the interface shows counts: "1 frame", "2 frames",
// "0 frames". English takes the singular for exactly one.

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

std::string counted(std::int64_t count, std::string_view singular, std::string_view plural);

// Just the noun for `count`, for sentences that put the number elsewhere.
std::string_view nounFor(std::int64_t count, std::string_view singular, std::string_view plural);

}  // namespace vx
