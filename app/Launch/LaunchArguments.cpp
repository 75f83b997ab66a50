#include "app/Launch/LaunchArguments.h"

namespace vx {

std::optional<std::string> launchArgument(std::span<const std::string> arguments, std::string_view key) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != key) continue;
    if (i + 1 < arguments.size()) return arguments[i + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace vx
