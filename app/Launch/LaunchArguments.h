#pragma once
// Reading the value that follows a flag on the command line ("--shots <folder>").

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vx {

// The argument right after the first one equal to `key` (whatever it looks like, "--" included),
// or none when `key` is absent or last. `arguments` start with the program's path.
std::optional<std::string> launchArgument(std::span<const std::string> arguments, std::string_view key);

}  // namespace vx
