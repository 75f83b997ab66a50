#pragma once
// File sizes as people read them, 1000 bytes to the kilobyte: "812 bytes", "340 KB", "12.4 MB",
// "1.2 GB". Written without the locale, the same in every language setting.

#include <cstdint>
#include <string>

namespace vx::ByteCount {

std::string fileSize(std::int64_t bytes);

}  // namespace vx::ByteCount
