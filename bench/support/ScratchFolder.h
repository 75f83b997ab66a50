#pragma once
// A fresh folder for a benchmark's files, under $VEXMARA_TEST_TMP when it is set, else /tmp.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx::bench {

// Named `stem` followed by a unique suffix; empty when it could not be made.
inline std::filesystem::path scratchFolder(std::string_view stem) {
  const char* root = std::getenv("VEXMARA_TEST_TMP");
  std::string pattern =
      (std::filesystem::path(root && *root ? root : "/tmp") / (std::string(stem) + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

}  // namespace vx::bench
