#pragma once
// A private folder for the files of a test or a benchmark, under $VEXMARA_TEST_TMP when it is set,
// else the system's temporary folder ($TMPDIR or /tmp); removed with its contents when it goes, so
// that runs leave nothing behind on a disk that others share.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace vx::testing {

// The run's folder: $VEXMARA_TEST_TMP, which scripts/test and scripts/with-services make for one run
// and remove after it, else the system's temporary folder.
inline std::filesystem::path runTemporaryFolder() {
  const char* root = std::getenv("VEXMARA_TEST_TMP");
  return root && *root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
}

class ScratchFolder {
 public:
  // A fresh folder named `stem` followed by a unique suffix; the path is empty when it could not be
  // made.
  explicit ScratchFolder(std::string_view stem = "vexmara-scratch") {
    std::string pattern = (runTemporaryFolder() / (std::string(stem) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace vx::testing
