#pragma once
// A titled message the main window shows as an alert.

#include <string>

namespace vx {

struct Notice {
  std::string title;
  std::string message;

  bool operator==(const Notice&) const = default;
};

}  // namespace vx
