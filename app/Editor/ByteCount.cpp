#include "app/Editor/ByteCount.h"

#include <fmt/format.h>

#include <cmath>

namespace vx::ByteCount {

std::string fileSize(std::int64_t bytes) {
  if (bytes < 0) bytes = 0;
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return fmt::format("{} bytes", bytes);
  const double b = static_cast<double>(bytes);
  // Each unit takes over where the smaller one would round up to a thousand of itself.
  const double kilobytes = std::round(b / 1e3);
  if (kilobytes < 1000) return fmt::format("{} KB", static_cast<std::int64_t>(kilobytes));
  const double megabytes = std::round(b / 1e5) / 10;
  if (megabytes < 1000) return fmt::format("{:.1f} MB", megabytes);
  return fmt::format("{:.1f} GB", std::round(b / 1e8) / 10);
}

}  // namespace vx::ByteCount
