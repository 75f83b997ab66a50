#pragma once
// Folders for a benchmark's files, under $VEXMARA_TEST_TMP when it is set, else the system's
// temporary folder ($TMPDIR or /tmp).

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx::bench {

inline std::filesystem::path scratchRoot() {
  const char* root = std::getenv("VEXMARA_TEST_TMP");
  return root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
}

// A fresh folder named `stem` followed by a unique suffix; empty when it could not be made.
inline std::filesystem::path scratchFolder(std::string_view stem) {
  std::string pattern = (scratchRoot() / (std::string(stem) + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The program's folder for files that its benchmarks make once and share for the whole run
// ("vexmara-bench-" and the process id), made on first use and never removed (scripts/test removes
// $VEXMARA_TEST_TMP). Throws std::filesystem::filesystem_error when it cannot be made.
inline const std::filesystem::path& runFolder() {
  static const std::filesystem::path folder = [] {
    std::filesystem::path f = scratchRoot() / ("vexmara-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

}  // namespace vx::bench
