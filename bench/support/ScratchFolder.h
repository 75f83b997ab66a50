#pragma once
// Folders for a benchmark's files: the tests' scratch folder (under $VEXMARA_TEST_TMP when it is
// set, else the system's temporary folder), removed when it goes.

#include <filesystem>
#include <system_error>

#include "tests/support/ScratchFolder.h"

namespace vx::bench {

using testing::ScratchFolder;

// The program's folder for files that its benchmarks make once and share for the whole run
// ("vexmara-bench-" and a unique suffix), made on first use and removed when the program ends.
// Throws std::filesystem::filesystem_error when it cannot be made.
inline const std::filesystem::path& runFolder() {
  static const ScratchFolder folder("vexmara-bench");
  if (folder.path().empty()) {
    throw std::filesystem::filesystem_error("can't make the benchmarks' folder",
                                            std::make_error_code(std::errc::io_error));
  }
  return folder.path();
}

}  // namespace vx::bench
