#pragma once
// What one finished export wrote.

#include <cstdint>
#include <string>

namespace vx {

struct ExportOutcome {
  std::string path;
  std::int64_t bytes = 0;
  double duration = 0;  // seconds of video
  std::int64_t width = 0;
  std::int64_t height = 0;

  bool operator==(const ExportOutcome&) const = default;
};

}  // namespace vx
